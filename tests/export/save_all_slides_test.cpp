// All slides as one image, against the scriptable application.
#include "common/location_tags.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/file_system.h"
#include "support/export_fixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

class SaveAllSlides : public ExportFixture {
  protected:
    static bool near(QColor got, QColor want) {
        return std::abs(got.red() - want.red()) <= 6 && std::abs(got.green() - want.green()) <= 6 &&
               std::abs(got.blue() - want.blue()) <= 6;
    }
};

TEST_F(SaveAllSlides, LayoutValueDecidesTheDirection) {
    const struct {
        qint16 layout;
        QSize size;
        QPoint step;  // from one slide's centre to the next
    } cases[] = {
        {1, {96, 3 * 54 + 3}, {0, 54}},  // top to bottom, with the 50-twip strip
        {2, {3 * 96, 54}, {96, 0}},
        {0, {3 * 96, 54}, {96, 0}},  // anything but 1 is left to right
        {-1, {3 * 96, 54}, {96, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        layout = c.layout;
        powerpoint.SaveAllSlidesAsOneImage(deck("report.final.pptx", 3));
        EXPECT_TRUE(prompts.messages.empty());
        // Only the joined image is left: no slide bitmap, no slide JPEG.
        EXPECT_EQ(written(), QStringList{"report.final.jpg"});
        const QImage joined(folder + "report.final.jpg");
        ASSERT_EQ(joined.size(), c.size);
        for (int k = 1; k <= 3; ++k) {
            const QPoint centre = QPoint(48, 27) + (k - 1) * c.step;
            EXPECT_TRUE(near(joined.pixelColor(centre), FakeSlideColour(k))) << k;
        }
        QFile::remove(folder + "report.final.jpg");
    }
}

TEST_F(SaveAllSlides, SlideFilesAreNamedWithPlainNumbersAndLiveUntilPainted) {
    layout = 2;
    QSet<QString> seen;
    events.onYield = [&] {
        for (const QString& name : written()) seen.insert(name);
    };
    powerpoint.SaveAllSlidesAsOneImage(deck("Talk.pptx", 10));
    EXPECT_TRUE(prompts.messages.empty());
    for (int k = 1; k <= 10; ++k) {
        EXPECT_TRUE(seen.contains(QStringLiteral("Talk_Slide%1.jpg").arg(k))) << k;
        EXPECT_TRUE(seen.contains(QStringLiteral("Talk_Slide%1.bmp").arg(k))) << k;
    }
    EXPECT_FALSE(seen.contains("Talk_Slide09.jpg"));
    EXPECT_EQ(written(), QStringList{"Talk.jpg"});
    EXPECT_EQ(QImage(folder + "Talk.jpg").size(), QSize(960, 54));
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SaveAllSlides, OneSlideStillGoesThroughTheJoin) {
    powerpoint.SaveAllSlidesAsOneImage(deck("One.pptx", 1));
    EXPECT_EQ(written(), QStringList{"One.jpg"});
    EXPECT_EQ(QImage(folder + "One.jpg").size(), QSize(96, 57));
}

TEST_F(SaveAllSlides, PresentationWithoutSlidesIsPassedOverWithoutReports) {
    const QString path = deck("Empty.pptx", 0);
    powerpoint.SaveAllSlidesAsOneImage(path);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(engine.log.contains("quit"));
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SaveAllSlides, PresentationThatCannotBeOpenedIsReportedStepByStepAndWritesNothing) {
    const QString path = QStringLiteral("/decks/Broken.pptx");
    engine.decks[path] = FakeDeck{3, QSize(96, 54), QStringLiteral("The file is damaged")};
    powerpoint.SaveAllSlidesAsOneImage(path);
    const QStringList reports = prompts.failureTexts();
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(reports[0].startsWith("The file is damaged\r\n" +
                                      tags::Powerpoint_SaveAllSlidesAsOneImage + "at line 122"));
    for (const QString& text : reports)
        EXPECT_TRUE(text.contains(tags::Powerpoint_SaveAllSlidesAsOneImage)) << text.toStdString();
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SaveAllSlides, SlideThatCannotBeCopiedIsReportedAndTheJoinGoesOn) {
    layout = 2;
    engine.copyLeavesClipboardEmpty = true;
    powerpoint.SaveAllSlidesAsOneImage(deck("Blank.pptx", 2));
    // Each slide fails at the clipboard (130); the join then finds no slide files (116 and the
    // picture steps of the first, 116 of the second) and its write fails at 150.
    QStringList lines;
    for (const QString& text : prompts.failureTexts()) {
        const qsizetype at = text.indexOf(QStringLiteral("at line "));
        lines << text.mid(at + 8, 3) + (text.contains(tags::Powerpoint_CombineImages) ? "c" : "");
    }
    EXPECT_EQ(lines.first(), "130");
    EXPECT_TRUE(lines.contains("116c"));
    EXPECT_TRUE(lines.contains("150c"));
    EXPECT_TRUE(written().isEmpty());
}

}  // namespace
