// What a PowerPoint deck's own XML says of symbol fonts, read before the office loads it, and the
// zip reader under it, which must not be led astray by a hostile archive.
#include "platform/office/pptx_symbol_fonts.h"
#include "platform/office/character_fonts.h"
#include "platform/office/symbol_codes.h"
#include "platform/office/symbol_families.h"
#include "platform/office/zip_parts.h"
#include "support/deck_fixtures.h"
#include "support/packed_zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;

namespace {

// Wraps a paragraph fragment in a minimal slide with the DrawingML and PresentationML namespaces,
// so each case supplies only what sits inside the text body. The fragment is spliced in unescaped,
// so it must be well-formed XML on its own.
QByteArray slideWith(const QByteArray& paragraph) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
           R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld>)"
           R"(<p:spTree><p:sp><p:txBody><a:bodyPr/>)" +
           paragraph + R"(</p:txBody></p:sp></p:spTree></p:cSld></p:sld>)";
}

// The smallest text that counts as a symbol-font run: one Wingdings run holding one character by
// numeric reference. It is reused on slides, layouts and masters, and in the hostile-archive
// cases.
const QByteArray kWingdingsRun =
    R"(<a:p><a:r><a:rPr lang="en-US"><a:latin typeface="Wingdings"/></a:rPr><a:t>&#xAB;)"
    R"(</a:t></a:r></a:p>)";

// Gives each test a fresh temporary folder. Its files go with it when the test ends.
class PptxSymbolFontsFile : public ::testing::Test {
  protected:
    // Every call writes to the same deck.pptx, so a test that packs several decks must read each
    // one before packing the next, as the loops do.
    QString write(const PackedZip& zip) {
        const QString path = QDir(folder_.path()).filePath(QStringLiteral("deck.pptx"));
        zip.write(path);
        return path;
    }
    QTemporaryDir folder_;
};

}  // namespace

// Each case adds one slide, chooses fonts, then asks about runs and bullets. A bullet is kept only
// when its low byte leads back to a single character in that font. U+272D and U+252D share low
// byte 0x2D in Wingdings, so neither is returned. A 0x2D code under Symbol does not clash with the
// Wingdings star.
TEST(PptxSymbolFonts, TellsTextAndUnicodeBulletsInSymbolFontsFromTheRest) {
    const struct {
        const char* name;
        QByteArray paragraph;
        bool runs;
        char32_t bullet;  // what the office's code U+F02D (low byte 0x2D) stands for; 0: none
    } cases[] = {
        {"a run in Wingdings", kWingdingsRun, true, 0},
        {"a run's symbol font",
         R"(<a:p><a:r><a:rPr><a:sym typeface="Webdings"/></a:rPr></a:r></a:p>)", true, 0},
        {"single quotes, Wingdings 3",
         R"(<a:p><a:r><a:rPr><a:cs typeface='Wingdings 3' pitchFamily="2"/></a:rPr></a:r></a:p>)",
         true, 0},
        {"a run in Arial", R"(<a:p><a:r><a:rPr><a:latin typeface="Arial"/></a:rPr></a:r></a:p>)",
         false, 0},
        {"a bullet in a Wingdings code the office draws",
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings" charset="2"/><a:buChar char="&#xF0A7;"/>)"
         R"(</a:pPr></a:p>)",
         false, 0},
        {"a Unicode star in Wingdings",
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="&#x272D;"/></a:pPr></a:p>)",
         false, U'\u272D'},
        {"the star written out, in a master's level",
         "<a:lvl2pPr><a:buFont typeface=\"Wingdings\"/><a:buChar char=\"\u272D\"/></a:lvl2pPr>",
         false, U'\u272D'},
        {"the star as a decimal reference",
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="&#10029;"/></a:pPr></a:p>)",
         false, U'\u272D'},
        {"the star in Arial",
         R"(<a:p><a:pPr><a:buFont typeface="Arial"/><a:buChar char="&#x272D;"/></a:pPr></a:p>)",
         false, 0},
        {"the font of another paragraph",
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/></a:pPr></a:p><a:p><a:pPr>)"
         R"(<a:buChar char="&#x272D;"/></a:pPr></a:p>)",
         false, 0},
        {"two characters with one low byte",
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="&#x272D;"/></a:pPr></a:p>)"
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="&#x252D;"/></a:pPr></a:p>)",
         false, 0},
        {"a character and a code with one low byte",
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="&#x272D;"/></a:pPr></a:p>)"
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="-"/></a:pPr></a:p>)",
         false, 0},
        {"a code with that low byte in another font",
         R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="&#x272D;"/></a:pPr></a:p>)"
         R"(<a:p><a:pPr><a:buFont typeface="Symbol"/><a:buChar char="&#xF02D;"/></a:pPr></a:p>)",
         false, U'\u272D'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PptxSymbolFonts fonts;
        fonts.addPart(slideWith(c.paragraph));
        // Fonts are chosen after every part is added and before any lookup, and each case keeps
        // that order.
        fonts.chooseFonts();
        EXPECT_EQ(fonts.symbolRuns(), c.runs);
        EXPECT_EQ(fonts.hasBullets(), c.bullet != 0);
        // Both the private-use form U+F02D and the bare low byte 0x2D are asked, so the lookup
        // must give the same answer for either way the office holds the code.
        for (const char16_t code : {char16_t(0xF02D), char16_t(0x2D)}) {
            const PptxSymbolFonts::Bullet* bullet =
                fonts.bulletFor(QStringLiteral("Wingdings"), code);
            EXPECT_EQ(bullet ? bullet->character : 0, c.bullet);
            if (bullet) {
                EXPECT_EQ(bullet->family, FamilyWithCharacter(c.bullet));
            }
        }
        // A neighbouring code, or the same code in another font, must find nothing: a match needs
        // both the font and the code.
        EXPECT_EQ(fonts.bulletFor(QStringLiteral("Wingdings"), char16_t(0xF02E)), nullptr);
        EXPECT_EQ(fonts.bulletFor(QStringLiteral("Webdings"), char16_t(0xF02D)), nullptr);
    }
}

// For each symbol font and stored char, CharacterOfSymbolCode gives the character to draw.
// addPart's result says whether the part asked for such a bullet at all. Codes the office draws
// itself map to 0 and leave hasBullets false.
TEST(PptxSymbolFonts, BulletsInCodesTheOfficeWouldDrawAsBoxesAskForTheirCharacters) {
    const struct {
        const char* name;
        QByteArray font;
        QByteArray stored;  // the buChar's char attribute
        char16_t code;      // as the office keeps it
        char32_t bullet;    // the character to draw; 0: the office draws the code itself
    } cases[] = {
        {"Webdings check mark", "Webdings", "&#xF061;", 0xF061, U'\u2714'},
        {"Webdings check mark, low byte", "Webdings", "a", 0x61, U'\u2714'},
        {"Wingdings 3 triangle", "Wingdings 3", "&#xF070;", 0xF070, U'\u25B2'},
        {"Wingdings 2 pen", "Wingdings 2", "&#xF021;", 0xF021, U'\U0001F58A'},
        {"Wingdings folder (its digit 0)", "Wingdings", "0", 0x30, U'\U0001F5C0'},
        // PowerPoint's masters: the office draws these, so decks with them pay nothing.
        {"Wingdings square", "Wingdings", "&#xF0A7;", 0xF0A7, 0},
        {"Wingdings check mark", "Wingdings", "&#xF0FC;", 0xF0FC, 0},
        {"Symbol bullet", "Symbol", "&#xF0B7;", 0xF0B7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharacterOfSymbolCode(QString::fromLatin1(c.font), c.code), c.bullet);
        PptxSymbolFonts fonts;
        EXPECT_EQ(fonts.addPart(slideWith("<a:p><a:pPr><a:buFont typeface=\"" + c.font +
                                          "\" charset=\"2\"/><a:buChar char=\"" + c.stored +
                                          "\"/></a:pPr></a:p>")),
                  c.bullet != 0);
        fonts.chooseFonts();
        EXPECT_EQ(fonts.hasBullets(), c.bullet != 0);
        const PptxSymbolFonts::Bullet* bullet =
            fonts.bulletFor(QString::fromLatin1(c.font), char16_t(0xF000 | (c.code & 0xFF)));
        EXPECT_EQ(bullet ? bullet->character : 0, c.bullet);
        if (bullet) {
            EXPECT_EQ(bullet->family, FamilyWithCharacter(c.bullet));
            EXPECT_FALSE(bullet->family.isEmpty());
        }
    }
}

// Each character chosen for a bullet must get a family that has it and that is not itself a symbol
// family. Otherwise the replacement would land in the same kind of font.
TEST(PptxSymbolFonts, TheFontChosenForACharacterHasIt) {
    for (const char32_t c : {U'\u272D', U'\u2713', U'\u25B2', U'\u2605'}) {
        const QString family = FamilyWithCharacter(c);
        EXPECT_FALSE(family.isEmpty()) << quint32(c);
        EXPECT_FALSE(IsSymbolFamily(family)) << family.toStdString();
    }
    // A code point no font has.
    EXPECT_TRUE(FamilyWithCharacter(U'\U0010FFFD').isEmpty());
}

// Slides, layouts and masters are read, stored or deflated alike. A Wingdings run in speaker notes
// must not count.
TEST_F(PptxSymbolFontsFile, ReadsTheDrawnPartsOfThePackageOnly) {
    const struct {
        const char* name;
        QString part;
        bool deflate;
        bool runs;
    } cases[] = {
        {"a slide, stored", QStringLiteral("ppt/slides/slide1.xml"), false, true},
        {"a slide, deflated", QStringLiteral("ppt/slides/slide1.xml"), true, true},
        {"a layout", QStringLiteral("ppt/slideLayouts/slideLayout3.xml"), true, true},
        {"a master", QStringLiteral("ppt/slideMasters/slideMaster1.xml"), true, true},
        {"speaker notes", QStringLiteral("ppt/notesSlides/notesSlide1.xml"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackedZip zip;
        // A content-types entry sits beside the one part, as in a real package.
        zip.add(QStringLiteral("[Content_Types].xml"), "<Types/>", true);
        zip.add(c.part, slideWith(kWingdingsRun), c.deflate);
        EXPECT_EQ(PptxSymbolFonts::read(QFile::encodeName(write(zip))).symbolRuns(), c.runs);
    }
}

// Each malformed archive must yield neither runs nor bullets. The cases are: a part over kMaxPart,
// a size field that lies, a cut-off file, corrupted compressed bytes, a file that is not a zip,
// and an empty file.
TEST_F(PptxSymbolFontsFile, AnOddOrHostileFileAsksForNothing) {
    const QByteArray slide = slideWith(kWingdingsRun);
    // A part that unpacks to more than is read of any part, its symbol font at the end.
    const QByteArray swollen =
        QByteArray(PptxSymbolFonts::kMaxPart, ' ').prepend("<p:sld>") + slide;
    // Packs one slide part. `claimed` is passed as the size to record for the entry; the cases
    // pass -1 where the size is not meant to lie.
    const auto zipOf = [&](const QByteArray& bytes, bool deflate, qint64 claimed) {
        PackedZip zip;
        zip.add(QStringLiteral("ppt/slides/slide1.xml"), bytes, deflate, claimed);
        return zip;
    };
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"a part too large", zipOf(swollen, true, -1).bytes()},
        {"a part that claims to be small", zipOf(swollen, true, 1000).bytes()},
        {"a stored part that claims another size", zipOf(slide, false, 10).bytes()},
        {"cut short", zipOf(slide, true, -1).bytes().chopped(30)},
        {"damaged data", zipOf(slide, true, -1).bytes().replace(51, 20, QByteArray(20, '\xff'))},
        {"not a zip", QByteArray(4096, 'x')},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same odd.pptx with Truncate, so no bytes of the previous case
        // remain.
        const QString path = QDir(folder_.path()).filePath(QStringLiteral("odd.pptx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        const PptxSymbolFonts fonts = PptxSymbolFonts::read(QFile::encodeName(path));
        EXPECT_FALSE(fonts.symbolRuns());
        EXPECT_FALSE(fonts.hasBullets());
    }
    // The reader itself: a part within the limit reads whole, one past it not at all.
    const QString path = write(zipOf(slide, true, -1));
    // read takes a byte limit. A limit of exactly slide.size() returns the whole part; one byte
    // less returns nothing, not a shortened part.
    const ZipParts zip(QFile::encodeName(path));
    EXPECT_EQ(zip.read("ppt/slides/slide1.xml", slide.size()).value_or(QByteArray()), slide);
    EXPECT_FALSE(zip.read("ppt/slides/slide1.xml", slide.size() - 1).has_value());
    // A directory given as the archive path must read as having no part.
    EXPECT_FALSE(ZipParts(QFile::encodeName(folder_.path())).read("x", 100).has_value());
}

// walksSlide(i) takes a position in the deck's presentation order. Here index 0 is slide3, 1 is
// slide1 and 2 is slide2, so a run on slide1 marks only index 1. A symbol run on a layout marks
// every slide, and so does a package with no order to read.
TEST_F(PptxSymbolFontsFile, OnlyTheSlidesThatAskAreWalked) {
    // The slides in the deck's order: slide3.xml, slide1.xml, slide2.xml.
    const QByteArray deck =
        R"(<p:presentation xmlns:r="r" xmlns:p="p"><p:sldIdLst><p:sldId id="256" r:id="rId3"/>)"
        R"(<p:sldId id="257" r:id="rId2"/><p:sldId id="258" r:id="rId4"/></p:sldIdLst>)"
        R"(</p:presentation>)";
    // Targets come both relative to ppt/ and absolute from the package root (rId4), and both forms
    // must resolve to the same slides.
    const QByteArray links =
        R"(<Relationships><Relationship Id="rId2" Type="slide" Target="slides/slide1.xml"/>)"
        R"(<Relationship Id="rId3" Type="slide" Target="slides/slide3.xml"/>)"
        R"(<Relationship Id="rId4" Type="slide" Target="/ppt/slides/slide2.xml"/></Relationships>)";
    const QByteArray plain = slideWith(R"(<a:p><a:r><a:t>Plain</a:t></a:r></a:p>)");
    const QByteArray starBullet = slideWith(
        R"(<a:p><a:pPr><a:buFont typeface="Wingdings"/><a:buChar char="&#x272D;"/></a:pPr></a:p>)");
    const struct {
        const char* name;
        QByteArray slide1, slide2, layout;
        bool withOrder;
        std::vector<bool> walked;
    } cases[] = {
        {"a run on one slide", slideWith(kWingdingsRun), plain, plain, true, {false, true, false}},
        {"a bullet on one slide", plain, starBullet, plain, true, {false, false, true}},
        {"a run on a layout", plain, plain, slideWith(kWingdingsRun), true, {true, true, true}},
        {"no order to read", slideWith(kWingdingsRun), plain, plain, false, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackedZip zip;
        // Leaving out these two parts gives the no-order case, in which every slide is walked.
        if (c.withOrder) {
            zip.add(QStringLiteral("ppt/presentation.xml"), deck, true);
            zip.add(QStringLiteral("ppt/_rels/presentation.xml.rels"), links, true);
        }
        zip.add(QStringLiteral("ppt/slides/slide1.xml"), c.slide1, true);
        zip.add(QStringLiteral("ppt/slides/slide2.xml"), c.slide2, true);
        zip.add(QStringLiteral("ppt/slides/slide3.xml"), plain, true);
        zip.add(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), c.layout, true);
        // read scans the file by its encoded name, with no office involved.
        const PptxSymbolFonts fonts = PptxSymbolFonts::read(QFile::encodeName(write(zip)));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(fonts.walksSlide(i), c.walked[size_t(i)]) << i;
    }
}
