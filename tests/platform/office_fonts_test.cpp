// Fonts through the real office: scripts and symbols that decks use are drawn, not left as the
// empty boxes of missing glyphs, and fonts without a twin here are drawn in their replacement.
#include "common/failure.h"
#include "platform/clipboard.h"
#include "platform/office/character_fonts.h"
#include "platform/office/font_replacements.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/glyph_ink.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace slidevane;
using namespace slidevane::fixtures;

namespace {

class PictureClipboard : public Clipboard {
  public:
    void setImage(const QImage& image) override { picture = image; }
    QImage image(qint32) override {
        if (picture.isNull()) throw Failure(fail::InvalidProcedureCall);
        return picture;
    }
    QImage picture;
};

class OfficeFonts : public ::testing::Test {
  protected:
    QList<QImage> drawSlides(const QString& baseName, const DeckDesign& design, DeckFormat format) {
        const QString path = buildDeck(decks_.path(), baseName, design, format);
        auto app = engine_.createInstance();
        auto presentation = app->open(path, true, false, false);
        QList<QImage> pictures;
        for (qint16 slide = 1; slide <= presentation->slideCount(); ++slide) {
            presentation->copySlide(slide);
            pictures << clipboard_.picture;
        }
        presentation->close();
        app->quit();
        return pictures;
    }
    QImage drawFirstSlide(const QString& baseName, const DeckDesign& design, DeckFormat format) {
        return drawSlides(baseName, design, format).value(0);
    }
    // Draws `deck` as a .pptx, one case a slide, and `reference`, the glyphs its author saw
    // drawn by fonts that have them: each glyph (a bullet alone, its text beginning half an
    // inch on, or the character) is no empty box and has the ink of the one its author saw.
    template <typename Case, size_t N>
    void expectIntendedGlyphs(const QString& baseName, const DeckDesign& deck,
                              const DeckDesign& reference, const Case (&cases)[N]) {
        const QList<QImage> pictures = drawSlides(baseName, deck, DeckFormat::Pptx);
        const QList<QImage> expected =
            drawSlides(baseName + QStringLiteral("-intended"), reference, DeckFormat::Fodp);
        ASSERT_EQ(pictures.size(), qsizetype(N));
        ASSERT_EQ(expected.size(), qsizetype(N));
        for (size_t i = 0; i < N; ++i) {
            SCOPED_TRACE(cases[i].name);
            const QRectF glyph(0.5, 1.0, cases[i].bullet ? 0.45 : 1.0, 1.0);
            const QImage area =
                pictures[i].copy(QRect(toPixels(glyph.topLeft()), toPixels(glyph.bottomRight())));
            EXPECT_EQ(countEmptyBoxes(area), 0);
            EXPECT_GT(inkOverlap(inkOf(pictures[i], glyph), inkOf(expected[i], glyph)), 0.7);
        }
    }

    QTemporaryDir decks_;
    PictureClipboard clipboard_;
    OfficeEngine engine_{clipboard_};
};

}  // namespace

TEST_F(OfficeFonts, TheBoxCounterFindsTheBoxesOfCharactersNoFontHas) {
    // Code points that no font draws: the office shows one empty box for each.
    SlideDesign slide;
    slide.fontLines = {{{0.5, 0.5, 9.0, 1.0},
                        QString(QChar(0x0378)) + QChar(0x0379) + QChar(0x0380),
                        QStringLiteral("Liberation Sans"),
                        28.0,
                        {},
                        {},
                        false}};
    const QImage picture = drawFirstSlide(QStringLiteral("unassigned"),
                                          DeckDesign{{10.0, 7.5}, {slide}, {}}, DeckFormat::Fodp);
    EXPECT_EQ(countEmptyBoxes(picture), 3);
}

TEST_F(OfficeFonts, JapaneseTextAndWingdingsStarBulletsDrawNoEmptyBoxes) {
    // A star in Unicode with Wingdings named as its font does not survive the office's own
    // PowerPoint writer (it marks the font as a symbol font, and the office then reads the
    // star as a Wingdings code); PowerPoint writes Wingdings codes, as the third line has them.
    DeckDesign powerPointLike = deckJapaneseAndSymbolBullets();
    powerPointLike.slides[0].fontLines[1].bullet = QString(QChar(0xF0AB));
    powerPointLike.slides[0].fontLines[1].bulletIsSymbol = true;
    const struct {
        const char* name;
        DeckDesign design;
        DeckFormat format;
    } cases[] = {
        {"odp", deckJapaneseAndSymbolBullets(), DeckFormat::Odp},
        {"flat odp", deckJapaneseAndSymbolBullets(), DeckFormat::Fodp},
        {"pptx", powerPointLike, DeckFormat::Pptx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture =
            drawFirstSlide(QStringLiteral("japanese-and-stars"), c.design, c.format);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(countEmptyBoxes(picture), 0);
        // Something is drawn on each of the three lines: text and bullets are not dropped.
        for (const QRectF& line :
             {QRectF(0.5, 0.5, 0.6, 1.0), QRectF(0.5, 2.0, 0.5, 1.0), QRectF(0.5, 3.5, 0.5, 1.0)}) {
            const QRect pixels(toPixels(line.topLeft()), toPixels(line.bottomRight()));
            int inked = 0;
            for (int y = pixels.top(); y < pixels.bottom(); ++y)
                for (int x = pixels.left(); x < pixels.right(); ++x)
                    inked += qGray(picture.pixel(x, y)) < 128;
            EXPECT_GT(inked, 30) << line.y();
        }
    }
}

TEST_F(OfficeFonts, FontsWithoutATwinAreDrawnInTheirReplacement) {
    const QList<std::pair<QString, QString>> pairs = FontReplacements();
    const QList<QImage> pictures =
        drawSlides(QStringLiteral("font-pairs"), deckFontPairs(pairs), DeckFormat::Odp);
    ASSERT_EQ(pictures.size(), pairs.size());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(pairs[i].first.toStdString());
        const QImage& picture = pictures[i];
        const auto line = [&](int which) {
            const QRectF inches = fontPairLine(which);
            return picture.copy(QRect(toPixels(inches.topLeft()), toPixels(inches.bottomRight())));
        };
        EXPECT_EQ(line(0), line(1));
    }
}

namespace {

struct SymbolCase {
    const char* name;
    QString font;
    QString text;      // as the deck keeps it
    QString expected;  // the glyph its author saw, as Unicode
    QString expectedFont;
};

}  // namespace

TEST_F(OfficeFonts, SymbolFontBulletsInPowerPointDecksAreDrawnAsTheirGlyphs) {
    // Bullets as PowerPoint keeps them: the font's own code in a font marked as a symbol font.
    const QString openSymbol = QStringLiteral("OpenSymbol");
    const SymbolCase cases[] = {
        {"Wingdings star", QStringLiteral("Wingdings"), QString(QChar(0xF0AB)),
         QString(QChar(0x2605)), openSymbol},
        {"Wingdings check mark", QStringLiteral("Wingdings"), QString(QChar(0xF0FC)),
         QString(QChar(0x2713)), openSymbol},
        {"Monotype Sorts star", QStringLiteral("Monotype Sorts"), QString(QChar(0xF048)),
         QString(QChar(0x2605)), openSymbol},
        {"Symbol bullet", QStringLiteral("Symbol"), QString(QChar(0xF0B7)), QString(QChar(0x2022)),
         openSymbol},
    };
    const QRectF line(0.5, 1.0, 9.0, 1.0);
    // The bullet alone: the text begins half an inch on.
    const QRectF glyph(0.5, 1.0, 0.45, 1.0);
    const QString text = QStringLiteral("A point");
    DeckDesign deck, reference;
    for (const SymbolCase& c : cases) {
        SlideDesign slide, drawn;
        slide.fontLines = {{line, text, QStringLiteral("Calibri"), 28.0, c.text, c.font, true}};
        drawn.fontLines = {{line, c.expected, c.expectedFont, 28.0, {}, {}, false}};
        deck.slides << slide;
        reference.slides << drawn;
    }
    const QList<QImage> pictures =
        drawSlides(QStringLiteral("symbol-bullets"), deck, DeckFormat::Pptx);
    const QList<QImage> expected =
        drawSlides(QStringLiteral("symbol-bullet-glyphs"), reference, DeckFormat::Fodp);
    ASSERT_EQ(pictures.size(), std::size(cases));
    ASSERT_EQ(expected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QImage area =
            pictures[i].copy(QRect(toPixels(glyph.topLeft()), toPixels(glyph.bottomRight())));
        EXPECT_EQ(countEmptyBoxes(area), 0);
        EXPECT_GT(inkOverlap(inkOf(pictures[i], glyph), inkOf(expected[i], glyph)), 0.7);
    }
}

TEST_F(OfficeFonts, TheFontReportTellsWhatEachFamilyIsDrawnWith) {
    const QString nobodys = QStringLiteral("Quillfeather Grotesk Nobody Has");
    const QRectF line(0.5, 1.0, 9.0, 1.0);
    const QString text = QStringLiteral("The quick brown fox jumps 0123");
    SlideDesign slide;
    slide.fontLines = {
        {{0.5, 0.5, 9.0, 1.0}, text, QStringLiteral("Calibri"), 28.0, {}, {}, false},
        {{0.5, 1.5, 9.0, 1.0}, text, QStringLiteral("Calibri Light"), 28.0, {}, {}, false},
        {{0.5, 2.5, 9.0, 1.0}, text, QStringLiteral("Segoe UI"), 28.0, {}, {}, false},
        {{0.5, 3.5, 9.0, 1.0},
         text,
         QStringLiteral("DejaVu Serif"),
         28.0,
         QString(QChar(0xF0AB)),
         QStringLiteral("Wingdings"),
         true},
        {{0.5, 4.5, 9.0, 1.0}, text, nobodys, 28.0, {}, {}, false},
    };
    const struct {
        QString family;
        FontUse::Kind kind;
        QString drawnWith;  // empty: whatever the system finds
    } expected[] = {
        {QStringLiteral("Calibri"), FontUse::Kind::MetricCompatible, QStringLiteral("Carlito")},
        {QStringLiteral("Calibri Light"), FontUse::Kind::Replaced, QStringLiteral("Carlito")},
        {QStringLiteral("Segoe UI"), FontUse::Kind::Replaced, QStringLiteral("Liberation Sans")},
        {QStringLiteral("Wingdings"), FontUse::Kind::Replaced, QStringLiteral("OpenSymbol")},
        {QStringLiteral("DejaVu Serif"), FontUse::Kind::Exact, QStringLiteral("DejaVu Serif")},
        {nobodys, FontUse::Kind::Fallback, {}},
    };
    for (const DeckFormat format : {DeckFormat::Fodp, DeckFormat::Pptx}) {
        SCOPED_TRACE(extensionOf(format).toStdString());
        const QString path = buildDeck(decks_.path(), QStringLiteral("asked-fonts"),
                                       {{10.0, 7.5}, {slide}, {}}, format);
        engine_.setSlideText(true);
        auto app = engine_.createInstance();
        auto presentation = app->open(path, true, false, false);
        const QList<FontUse> fonts = presentation->slideText(1).fonts;
        presentation->close();
        app->quit();
        for (const auto& e : expected) {
            SCOPED_TRACE(e.family.toStdString());
            const auto found = std::find_if(fonts.begin(), fonts.end(), [&](const FontUse& use) {
                return use.family == e.family;
            });
            ASSERT_NE(found, fonts.end());
            EXPECT_EQ(found->kind, e.kind);
            if (!e.drawnWith.isEmpty()) {
                EXPECT_EQ(found->drawnWith, e.drawnWith);
            }
            EXPECT_FALSE(found->drawnWith.isEmpty());
        }
    }
}

TEST_F(OfficeFonts, TheFamilyTheReportNamesIsTheOneTheOfficeDraws) {
    // A family nobody has is drawn in the system's fallback: the report must name that one.
    const QString nobodys = QStringLiteral("Quillfeather Grotesk Nobody Has");
    SlideDesign slide;
    slide.fontLines = {{fontPairLine(0),
                        QStringLiteral("The quick brown fox jumps 0123"),
                        nobodys,
                        28.0,
                        {},
                        {},
                        false}};
    engine_.setSlideText(true);
    const QString path = buildDeck(decks_.path(), QStringLiteral("nobodys-font"),
                                   {{10.0, 7.5}, {slide}, {}}, DeckFormat::Fodp);
    auto app = engine_.createInstance();
    auto presentation = app->open(path, true, false, false);
    const QList<FontUse> fonts = presentation->slideText(1).fonts;
    presentation->close();
    app->quit();
    const auto found = std::find_if(fonts.begin(), fonts.end(),
                                    [&](const FontUse& use) { return use.family == nobodys; });
    ASSERT_NE(found, fonts.end());
    const QList<QImage> pictures =
        drawSlides(QStringLiteral("nobodys-font-drawn"),
                   deckFontPairs({{nobodys, found->drawnWith}}), DeckFormat::Fodp);
    ASSERT_EQ(pictures.size(), 1);
    const auto line = [&](int which) {
        const QRectF inches = fontPairLine(which);
        return pictures[0].copy(QRect(toPixels(inches.topLeft()), toPixels(inches.bottomRight())));
    };
    EXPECT_EQ(line(0), line(1)) << found->drawnWith.toStdString();
}

namespace {

struct SymbolTextCase {
    const char* name;
    QString font;
    char32_t stored;    // as the deck keeps it: the font's own code or a Unicode character
    char32_t expected;  // the glyph its author saw, as Unicode
    bool bullet;        // a bullet before a line of text, or the text itself
};

QString characterText(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

}  // namespace

TEST_F(OfficeFonts, SymbolFontTextAndBulletsInPowerPointDecksAreDrawnAsTheirGlyphs) {
    // Codes the office has glyphs for; the others are the next test's.
    const QString wingdings = QStringLiteral("Wingdings");
    const QString wingdings2 = QStringLiteral("Wingdings 2");
    const QString wingdings3 = QStringLiteral("Wingdings 3");
    const QString webdings = QStringLiteral("Webdings");
    const SymbolTextCase cases[] = {
        {"Wingdings star text, symbol area", wingdings, 0xF0AB, 0x2605, false},
        {"Wingdings star text, low byte", wingdings, 0x00AB, 0x2605, false},
        {"Symbol alpha text", QStringLiteral("Symbol"), 0xF061, 0x03B1, false},
        {"Monotype Sorts star text", QStringLiteral("Monotype Sorts"), 0xF048, 0x2605, false},
        {"Wingdings 2 check text", wingdings2, 0xF050, 0x2714, false},
        {"Wingdings 2 check bullet", wingdings2, 0xF050, 0x2714, true},
        {"Wingdings, a Unicode star bullet", wingdings, 0x272D, 0x272D, true},
        {"Webdings, a Unicode check bullet", webdings, 0x2713, 0x2713, true},
        {"Wingdings 2, a Unicode check bullet", wingdings2, 0x2714, 0x2714, true},
        {"Wingdings 3, a Unicode triangle bullet", wingdings3, 0x25B2, 0x25B2, true},
        {"Wingdings, a Unicode star text", wingdings, 0x272D, 0x272D, false},
        {"Webdings, a Unicode check text", webdings, 0x2713, 0x2713, false},
        {"Wingdings 2, a Unicode check text", wingdings2, 0x2714, 0x2714, false},
        {"Wingdings 3, a Unicode triangle text", wingdings3, 0x25B2, 0x25B2, false},
    };
    const QRectF line(0.5, 1.0, 9.0, 1.0);
    DeckDesign deck, reference;
    for (const SymbolTextCase& c : cases) {
        const bool code = c.stored <= 0xFF || (c.stored >= 0xF000 && c.stored <= 0xF0FF);
        SlideDesign slide, drawn;
        if (c.bullet)
            slide.fontLines = {{line, QStringLiteral("A point"), QStringLiteral("Calibri"), 28.0,
                                characterText(c.stored), c.font, code}};
        else
            slide.fontLines = {{line, characterText(c.stored), c.font, 40.0, {}, {}, false}};
        // The glyph as OpenSymbol draws it in place of a symbol font's code; a character as the
        // font that has it draws it.
        const QString font = code ? QStringLiteral("OpenSymbol") : FamilyWithCharacter(c.expected);
        drawn.fontLines = {
            {line, characterText(c.expected), font, c.bullet ? 28.0 : 40.0, {}, {}, false}};
        deck.slides << slide;
        reference.slides << drawn;
    }
    expectIntendedGlyphs(QStringLiteral("symbol-text"), deck, reference, cases);
}

TEST_F(OfficeFonts, TheFontReportNamesTheFontASymbolCodeIsNowDrawnWith) {
    // Codes the office has no glyph for are drawn in another font after the load: the report
    // names that one, not the office's OpenSymbol. A code the office draws keeps OpenSymbol.
    const QRectF line(0.5, 1.0, 9.0, 1.0);
    const struct {
        QString font;
        char16_t stored;
        char32_t drawn;  // 0: drawn by the office in OpenSymbol
        bool bullet;
    } cases[] = {
        {QStringLiteral("Webdings"), 0xF061, 0x2714, false},
        {QStringLiteral("Wingdings 3"), 0xF070, 0x25B2, true},
        {QStringLiteral("Wingdings"), 0xF0A7, 0, true},
    };
    DeckDesign deck;
    for (const auto& c : cases) {
        SlideDesign slide;
        if (c.bullet)
            slide.fontLines = {{line, QStringLiteral("A point"), QStringLiteral("DejaVu Sans"),
                                28.0, characterText(c.stored), c.font, true}};
        else
            slide.fontLines = {{line, characterText(c.stored), c.font, 40.0, {}, {}, false}};
        deck.slides << slide;
    }
    const QString path =
        buildDeck(decks_.path(), QStringLiteral("symbol-report"), deck, DeckFormat::Pptx);
    engine_.setSlideText(true);
    auto app = engine_.createInstance();
    auto presentation = app->open(path, true, false, false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].font.toStdString());
        const QList<FontUse> fonts = presentation->slideText(qint16(i + 1)).fonts;
        const auto found = std::find_if(fonts.begin(), fonts.end(), [&](const FontUse& use) {
            return use.family.compare(cases[i].font, Qt::CaseInsensitive) == 0;
        });
        ASSERT_NE(found, fonts.end());
        EXPECT_EQ(found->kind, FontUse::Kind::Replaced);
        const QString drawnWith =
            cases[i].drawn ? FamilyWithCharacter(cases[i].drawn) : QStringLiteral("OpenSymbol");
        EXPECT_EQ(found->drawnWith, drawnWith);
    }
    presentation->close();
    app->quit();
}

TEST_F(OfficeFonts, SymbolFontCodesTheOfficeHasNoGlyphForAreDrawnAsTheirCharacters) {
    // PowerPoint's codes of Webdings, Wingdings 2 and 3 (and some of Wingdings, its "digits"),
    // for which the office's OpenSymbol has no glyph: drawn as the characters Unicode gave them.
    const QString wingdings = QStringLiteral("Wingdings");
    const QString wingdings2 = QStringLiteral("Wingdings 2");
    const QString wingdings3 = QStringLiteral("Wingdings 3");
    const QString webdings = QStringLiteral("Webdings");
    const SymbolTextCase cases[] = {
        {"Webdings check text", webdings, 0xF061, 0x2714, false},
        {"Webdings check text, low byte", webdings, 0x0061, 0x2714, false},
        {"Webdings check bullet", webdings, 0xF061, 0x2714, true},
        {"Wingdings 3 triangle text", wingdings3, 0xF070, 0x25B2, false},
        {"Wingdings 3 triangle bullet", wingdings3, 0xF070, 0x25B2, true},
        {"Wingdings 3 arrowhead bullet", wingdings3, 0xF084, 0x2BC8, true},
        {"Wingdings 2 pen text", wingdings2, 0xF021, 0x1F58A, false},
        {"Wingdings 2 pen bullet", wingdings2, 0xF021, 0x1F58A, true},
        {"Wingdings folder text (its digit 0)", wingdings, 0xF030, 0x1F5C0, false},
        {"Wingdings open folder bullet (its digit 1)", wingdings, 0xF031, 0x1F5C1, true},
    };
    const QRectF line(0.5, 1.0, 9.0, 1.0);
    DeckDesign deck, reference;
    for (const SymbolTextCase& c : cases) {
        SlideDesign slide, drawn;
        if (c.bullet)
            slide.fontLines = {{line, QStringLiteral("A point"), QStringLiteral("Calibri"), 28.0,
                                characterText(c.stored), c.font, true}};
        else
            slide.fontLines = {{line, characterText(c.stored), c.font, 40.0, {}, {}, false}};
        drawn.fontLines = {{line,
                            characterText(c.expected),
                            FamilyWithCharacter(c.expected),
                            c.bullet ? 28.0 : 40.0,
                            {},
                            {},
                            false}};
        deck.slides << slide;
        reference.slides << drawn;
    }
    expectIntendedGlyphs(QStringLiteral("symbol-codes"), deck, reference, cases);
}
