// A joined image larger than JPEG allows, through the real office: the slide images stay.
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/file_system.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// Each wide slide is 960 pixels, so 69 side by side come to 66,240, above the 65,500 JPEG limit.
// The job must report this, keep the 69 slide images and write no joined file.
TEST(OfficeJoinLimit, SixtyNineWideSlidesSideBySideAreReportedAndKept) {
    QTemporaryDir decks;
    DeckSpec design;
    design.inches = {10.0, 5.625};
    for (int i = 0; i < 69; ++i) {
        SlideSpec slide;
        // Hues step by 5, from 0 to 340, so every slide differs from the others.
        slide.background = QColor::fromHsv(i * 5, 60, 240);
        slide.title = QStringLiteral("Slide %1").arg(i + 1);
        design.slides << slide;
    }
    const QString deck =
        buildDeck(decks.path(), QStringLiteral("Long talk"), design, DeckFormat::Pptx);

    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');
    MemoryClipboard clipboard;
    OfficeEngine engine(clipboard);
    FakePrompts prompts;
    LocalFileSystem fs;
    FakeEventLoop events;
    PictureBox creator;
    PictureBox canvas;
    creator.setAutoSize(true);
    // Layout 2 joins slides left to right, the same value as the join test's "left to right" case.
    const qint16 leftToRight = 2;
    Powerpoint powerpoint(
        {engine, clipboard, prompts, fs, events}, [&] { return folder; }, creator, canvas,
        leftToRight);
    powerpoint.SaveAllSlidesAsOneImage(deck);

    // 69 slides of 960 pixels.
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "The joined image would be 66,240 pixels wide; JPEG allows at most 65,500. The slide "
        "images were kept.\r\n"))
        << prompts.failureTexts()[0].toStdString();
    EXPECT_EQ(prompts.reportedLines(), QStringList{"150"});
    const QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written.size(), 69);
    EXPECT_FALSE(written.contains("Long talk.jpg"));
    // QImageReader reads the size from the header without decoding the image.
    EXPECT_EQ(QImageReader(folder + "Long talk_Slide69.jpg").size(), QSize(960, 540));
}

}  // namespace
