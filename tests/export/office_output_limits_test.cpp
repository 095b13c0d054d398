// Output that cannot be written as asked, through the real office: a joined image larger than
// JPEG allows keeps its slide images; names longer than the file system allows get one report,
// but a slide beyond the count none.
#include "support/deck_fixtures.h"
#include "support/office_export_fixture.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

class OfficeOutputLimits : public OfficeExportFixture {};

TEST_F(OfficeOutputLimits, SixtyNineWideSlidesSideBySideAreReportedAndKept) {
    QTemporaryDir decks;
    DeckDesign design;
    design.inches = {10.0, 5.625};
    for (int i = 0; i < 69; ++i) {
        SlideDesign slide;
        slide.background = QColor::fromHsv(i * 5, 60, 240);
        slide.title = QStringLiteral("Slide %1").arg(i + 1);
        design.slides << slide;
    }
    const QString deck =
        buildDeck(decks.path(), QStringLiteral("Long talk"), design, DeckFormat::Pptx);

    layout = 2;  // left to right
    powerpoint.SaveAllSlidesAsOneImage(deck);

    // 69 slides of 960 pixels.
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "The joined image would be 66,240 pixels wide; JPEG allows at most 65,500. The slide "
        "images were kept. It would fit at 94 dpi or less, or with the slides one below the "
        "other.\r\n"))
        << prompts.failureTexts()[0].toStdString();
    EXPECT_EQ(prompts.reportedLines(), QStringList{"150"});
    const QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written.size(), 69);
    EXPECT_FALSE(written.contains("Long talk.jpg"));
    EXPECT_EQ(QImageReader(folder + "Long talk_Slide69.jpg").size(), QSize(960, 540));
}

TEST_F(OfficeOutputLimits, NamesTooLongGetOneReportAndTheNextFileIsSaved) {
    QTemporaryDir decks;
    const QString longBase(246, QLatin1Char('q'));
    const QString tooLong = buildDeck(decks.path(), longBase, deck4x3(), DeckFormat::Pptx);
    const QString fine =
        buildDeck(decks.path(), QStringLiteral("fine"), deck4x3(), DeckFormat::Pptx);

    // A slide the deck does not have: nothing written and nothing said, long name or not.
    powerpoint.SaveXSlideAsImage(tooLong, 4);
    EXPECT_TRUE(prompts.messages.empty());
    powerpoint.SaveEachSlideAsImage(tooLong);
    powerpoint.SaveEachSlideAsImage(fine);

    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts()[0].contains("would be 257 bytes long"))
        << prompts.failureTexts()[0].toStdString();
    EXPECT_EQ(prompts.reportedLines(), QStringList{"124"});
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"fine_Slide1.jpg", "fine_Slide2.jpg", "fine_Slide3.jpg"}));
}

}  // namespace
