#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace slidevane {

class ZipParts;

// What the slides, layouts and masters of a PowerPoint deck (Office Open XML) ask of symbol
// fonts, read from the file itself before the office loads it: whether any of their text names
// one (Wingdings, Symbol and their kin), the bullets set as a Unicode character in one, which
// the office's import cuts down to the character's low byte, and the bullets in a symbol font's
// own codes that the office would draw as empty boxes (most of Webdings' and Wingdings 3's).
// Other bullets in a symbol font's own codes count for none: the office draws those (and its own
// PowerPoint writer puts some in every master). Anything odd in the file (not a zip, damaged,
// huge parts) reads as asking for none.
class PptxSymbolFonts {
  public:
    // A bullet's character as its author set it, and a font installed here that draws it.
    struct Bullet {
        char32_t character = 0;
        QString family;
    };

    PptxSymbolFonts() = default;
    // Reads the deck at `path` (bytes).
    static PptxSymbolFonts read(const QByteArray& path);
    // Reads the parts of a package already unpacked: each slide's, layout's or master's XML.
    // Whether this part asks for the walk: it has text in a symbol font, a bullet set as a
    // Unicode character in one, or a bullet in a code the office would draw as a box.
    bool addPart(const QByteArray& xml);

    // Some text (not a bullet) is set in a symbol font.
    bool symbolRuns() const { return runs_; }
    // The bullet the office shows as the code `code` (its low byte: U+F0xx or U+00xx) of the
    // symbol font `family` where the author set a Unicode character, or the code's character
    // where the office would draw a box; one only when the deck's bullets in that font leave no
    // doubt which.
    const Bullet* bulletFor(const QString& family, char16_t code) const;
    // Some bullet's character is known and drawable: bulletFor can give one.
    bool hasBullets() const;
    // Finds the installed font for each bullet character (fontconfig), once the parts are read.
    void chooseFonts();
    // Whether the slide `index` (from 0, hidden ones counted) may need the walk: every slide
    // when a layout or master asks for it or the slides' order cannot be read, else the slides
    // whose own part asks for it.
    bool walksSlide(int index) const { return allSlides_ || slides_.contains(index); }

    // How much of each part and of all of them is read at most.
    static constexpr qint64 kMaxPart = 8 << 20;
    static constexpr qint64 kMaxParts = 64 << 20;

  private:
    // A bullet the office shows as `code` (its low byte) of `family`, to be drawn as `character`.
    void addBullet(const QString& family, char32_t code, char32_t character);
    // Bullets are told apart by their font and low byte.
    static QString key(const QString& family, char32_t character);

    // Which slides read() found asking for the walk.
    void chooseSlides(const ZipParts& zip, const QSet<QByteArray>& asking, bool othersAsk);

    bool runs_ = false;
    bool allSlides_ = true;
    QSet<int> slides_;
    // By key: the character to draw, or 0 when two bullets (or a code the office draws itself)
    // share the key.
    QHash<QString, Bullet> bullets_;
};

}  // namespace slidevane
