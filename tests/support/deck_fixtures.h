#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>

namespace slidevane::fixtures {

// Small presentations that the tests write themselves as flat ODF XML and have the office
// convert. Geometry is in inches; at 96 dpi one inch is 96 pixels.

struct ShapeDesign {
    enum class Kind { Rectangle, Ellipse };
    Kind kind = Kind::Rectangle;
    QRectF inches;
    QColor colour;
};

// A straight line; `points` 0 draws the thinnest line the office can.
struct LineDesign {
    QLineF inches;
    QColor colour;
    double points = 0.0;
};

// One line of text in a font of its own (for Latin and Asian script alike), optionally as a list
// item with a bullet character in a font of its own.
struct FontLineDesign {
    QRectF inches;
    QString text;
    QString font;
    double points = 28.0;
    QString bullet;
    QString bulletFont;
    // The bullet's font marked as a symbol font, as PowerPoint marks Wingdings.
    bool bulletIsSymbol = false;
};

struct SlideDesign {
    QColor background = Qt::white;
    // The known solid rectangle, no outline; an empty rectangle means none.
    QRectF box;
    QColor boxColour;
    QString title;  // drawn as a text frame at the top
    // The title is the slide's title placeholder rather than a text frame of its own.
    bool titlePlaceholder = false;
    // The speaker notes, one paragraph a line (empty: none).
    QString notes;
    QString body;  // a text frame below the title
    bool hidden = false;
    // An embedded picture drawn by the fixture, at this place (empty: none).
    QRectF picture;
    // A large photograph-like JPEG picture at this place (empty: none), of this many pixels.
    QRectF photo;
    QSize photoPixels{1200, 900};
    // A picture that is not in the deck but linked by this URL, at this place (empty: none).
    QRectF linkedPicture;
    QString linkedPictureUrl;
    // A text frame below the body whose text is a hyperlink to this URL (empty: none).
    QString hyperlinkUrl;
    // A table at this place whose first row is its header (no rows: none).
    QRectF table;
    QList<QStringList> tableRows;
    // A bar chart of these values, one bar a value, at this place (no values: none).
    QRectF chart;
    QList<double> chartValues;
    // An empty title placeholder here, whose "click to add" prompt must not be drawn.
    QRectF emptyTitlePlaceholder;
    QList<ShapeDesign> shapes;
    QList<LineDesign> lines;
    // Title and body text; an invalid colour keeps the dark default.
    QColor textColour;
    double bodyPoints = 18.0;
    QList<FontLineDesign> fontLines;
};

// What the master page carries onto every slide: a checkered logo at the top right, a rule
// above the footer line, and the date, footer and slide-number fields along the bottom.
struct MasterDesign {
    bool logo = false;
    bool rule = false;
    QString date;    // a fixed date; empty: none
    QString footer;  // empty: none
    bool slideNumber = false;
    // Reference drawings only: this text stands where the slide-number field would.
    QString slideNumberAsText;
};

struct DeckDesign {
    QSizeF inches{10.0, 7.5};
    QList<SlideDesign> slides;
    MasterDesign master;
};

enum class DeckFormat { Fodp, Odp, Pptx, Ppt };

QString extensionOf(DeckFormat format);

// The flat ODF XML of a deck.
QByteArray flatOdfXml(const DeckDesign& design);

// Builds decks in `folder` as baseName + extension. Conversions go through the office once per
// call to buildMany and are cached on disk (keyed by the XML and the format), so repeated runs
// and other test programs reuse them. Throws std::runtime_error when the office fails.
class DeckBuilder {
  public:
    // `cacheFolder` empty: a folder under the system's temporary folder.
    explicit DeckBuilder(QString cacheFolder = {});

    QString build(const QString& folder, const QString& baseName, const DeckDesign& design,
                  DeckFormat format);
    // One office run for all decks that are not cached yet; the paths in the order given.
    QStringList buildMany(const QString& folder,
                          const QList<std::pair<QString, DeckDesign>>& baseNamesAndDesigns,
                          DeckFormat format);

  private:
    QString cacheFolder_;
};

// The same with a builder of its own and the shared disk cache.
QString buildDeck(const QString& folder, const QString& baseName, const DeckDesign& design,
                  DeckFormat format);

// The fixture decks.
DeckDesign deck4x3();                  // 10 x 7.5 in, three slides, distinct colours and boxes
DeckDesign deck16x9Hidden();           // 10 x 5.625 in, four slides, the third hidden
DeckDesign oneSlideDeck();             // 10 x 7.5 in, one slide
DeckDesign deckWithoutSlides();        // no slide at all (the office may add one when it loads it)
DeckDesign manySlidesDeck(int count);  // 10 x 7.5 in, `count` plain slides with their number
// Decks that show how faithfully a slide is drawn.
DeckDesign deckWithMaster();          // 10 x 7.5 in, three slides over a master with logo, rule,
                                      // date, footer and slide number
DeckDesign deckColouredText();        // 10 x 5.625 in, coloured text on coloured backgrounds
DeckDesign deckThinLinesSmallText();  // 10 x 7.5 in, hairlines, thin coloured lines, 7 pt text
// 10 x 7.5 in, one slide: a line of Japanese in a Japanese Windows font, a list item whose
// bullet is a star in Wingdings, and the same star as PowerPoint keeps it: a Wingdings code
// (in the private-use area) in a font marked as a symbol font.
DeckDesign deckJapaneseAndSymbolBullets();
// 10 x 7.5 in, one slide per pair: the same line in `fonts[i].first` above `fonts[i].second`, at
// fontPairLine(0) and fontPairLine(1).
DeckDesign deckFontPairs(const QList<std::pair<QString, QString>>& fonts);
QRectF fontPairLine(int which);
// The deck reduced to its slide `index` (from 0), shown, with the slide-number field written
// out as that slide's number: the office's drawing of its first page is what slide `index` of
// the whole deck must look like.
DeckDesign referenceDeck(const DeckDesign& design, int index);
// Where the master's logo and slide number are, in inches; the logo's cells alternate
// logoColours() in a 4 x 4 checkerboard, the top-left cell the first colour.
QRectF logoRect(const DeckDesign& design);
QRectF slideNumberRect(const DeckDesign& design);
std::pair<QColor, QColor> logoColours();

// A deck for measurements: text, shapes and pictures on every slide, varied by `seed`.
DeckDesign benchmarkDeck(int slideCount, int seed);

// A heavier deck for measurements: every slide has a large photograph-like picture, and tables
// and bar charts take turns with shapes, varied by `seed`.
DeckDesign heavyBenchmarkDeck(int slideCount, int seed);

// A deck whose every slide is one photograph-like picture of `pixels` over the whole slide, each
// different, varied by `seed`: an office that draws it holds the pictures decoded, about 4 bytes a
// pixel each.
DeckDesign bigPicturesDeck(int slideCount, QSize pixels, int seed);

// A point in inches as a pixel position at `dotsPerInch`.
QPoint toPixels(QPointF inches, double dotsPerInch = 96.0);
// Where to find a slide's box colour and its bare background.
QPoint boxProbe(const SlideDesign& slide, double dotsPerInch = 96.0);
QPoint backgroundProbe(const DeckDesign& deck, const SlideDesign& slide, double dotsPerInch = 96.0);

// A mono 16-bit PCM WAV of a 440 Hz tone lasting `milliseconds`.
QByteArray waveTone(int milliseconds);
// A one-slide ODF presentation, written here as a zip, that carries a short tone in
// its package (Media/tone.wav) as a sound object on the slide, beside a title.
QString writeDeckWithSound(const QString& folder, const QString& baseName);

// A copy of the PowerPoint deck `pptx` (one the office wrote) whose first slide is one title
// with `blanks` blanks between its elements, packed so that the file stays near a megabyte:
// the office holds that run of blanks in memory several times over while it reads the slide
// (about 5 bytes a blank), the way decks grown by a broken tool swell it.
QString writeSwollenDeck(const QString& pptx, const QString& folder, const QString& fileName,
                         qint64 blanks);

// Broken inputs.
QString writeZeroByteFile(const QString& folder, const QString& fileName);
QString writeRandomBytes(const QString& folder, const QString& fileName, int size, quint32 seed);
// The first `fraction` of `source`'s bytes, e.g. a zip cut short.
QString writeTruncatedCopy(const QString& source, const QString& folder, const QString& fileName,
                           double fraction);
QString writeTextFile(const QString& folder, const QString& fileName, const QString& text);

// The office's own drawing of the first page of each deck, as PNG at `pixels`, through its
// command-line conversion (one office run for all); the paths in the order of `decks`.
QStringList drawFirstPages(const QStringList& decks, QSize pixels, const QString& outFolder);

// Whether two colours differ by at most `tolerance` in every channel.
bool closeColour(QColor actual, QColor expected, int tolerance = 8);

}  // namespace slidevane::fixtures
