// All slides as one image, against the scriptable application.
#include "common/location_tags.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/file_system.h"
#include "support/export_fixture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Runs the all-slides export against the fixture's scriptable application. `near` allows up to 6
// per channel, because JPEG encoding shifts a flat colour slightly.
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
        // The dotted name shows that only the last extension is replaced: "report.final.pptx"
        // becomes "report.final.jpg".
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
        // Removed so that the next case's written() sees only its own join.
        QFile::remove(folder + "report.final.jpg");
    }
}

TEST_F(SaveAllSlides, SlideImagesWaitOutsideTheOutputFolder) {
    layout = 2;
    QSet<QString> seen;  // the output folder at every yield, once per slide and deletion
    // The folder is sampled at every yield, so a slide image that passed through the output
    // folder, even briefly, would be caught.
    events.onYield = [&] {
        for (const QString& name : written()) seen.insert(name);
    };
    powerpoint.SaveAllSlidesAsOneImage(deck("Talk.pptx", 10));
    EXPECT_TRUE(prompts.messages.empty());
    // At least one yield for each of the ten slides.
    EXPECT_GE(events.yields, 10);
    EXPECT_TRUE(seen.isEmpty() || seen == QSet<QString>{"Talk.jpg"}) << seen.size();
    EXPECT_EQ(written(), QStringList{"Talk.jpg"});
    // Ten slides of 96 pixels side by side give 960. Layout 2 adds no strip.
    EXPECT_EQ(QImage(folder + "Talk.jpg").size(), QSize(960, 54));
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SaveAllSlides, AJoinIsMadeOfRealSlidesOnlyAndFailedDecksKeepTheirSlideImages) {
    layout = 2;
    const struct {
        const char* name;
        FakeDeck deck;
        bool clipboardEmpty;
        QStringList lines;
        QString lastReport;
        QStringList written;
    } cases[] = {
        {"a slide that cannot be drawn",
         FakeDeck{10, QSize(96, 54), std::nullopt, 0, {2, 9}},
         false,
         {"128", "128", "156"},
         "No joined image of \"Talk.pptx\" was written: slides 2 and 9 could not be saved. The "
         "other slide images are kept.",
         {"Talk_Slide1.jpg", "Talk_Slide10.jpg", "Talk_Slide3.jpg", "Talk_Slide4.jpg",
          "Talk_Slide5.jpg", "Talk_Slide6.jpg", "Talk_Slide7.jpg", "Talk_Slide8.jpg"}},
        {"no picture on the clipboard",
         FakeDeck{2, QSize(96, 54), std::nullopt},
         true,
         {"130", "132", "130", "132", "156"},
         "No joined image of \"Talk.pptx\" was written: slides 1 and 2 could not be saved. The "
         "other slide images are kept.",
         {}},
        // One cause, one report: the application that ended is said once, with what it means.
        {"the application ends at slide 3",
         FakeDeck{5, QSize(96, 54), std::nullopt, 3},
         false,
         {"128"},
         "The application has ended No joined image of \"Talk.pptx\" was written; its slide "
         "images saved before are kept.",
         {"Talk_Slide1.jpg", "Talk_Slide2.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        prompts.messages.clear();
        engine.copyLeavesClipboardEmpty = c.clipboardEmpty;
        // Cleared so that a picture left by the previous case cannot stand in for a missing copy.
        clipboard.clear();
        // Made with no slides, then replaced by the case's own fake deck under the same path.
        const QString path = deck("Talk.pptx", 0);
        engine.decks[path] = c.deck;
        powerpoint.SaveAllSlidesAsOneImage(path);
        EXPECT_EQ(prompts.reportedLines(), c.lines);
        ASSERT_FALSE(prompts.failureTexts().isEmpty());
        EXPECT_TRUE(prompts.failureTexts().last().startsWith(c.lastReport + "\r\n"))
            << prompts.failureTexts().last().toStdString();
        EXPECT_EQ(written(), c.written);
        for (const QString& name : c.written) {
            // "Talk_Slide" is 10 characters and chopped(4) drops ".jpg". Example:
            // "Talk_Slide10.jpg" gives "10".
            const int k = name.mid(10).chopped(4).toInt();
            EXPECT_TRUE(near(QImage(folder + name).pixelColor(48, 27), FakeSlideColour(k))) << k;
        }
        EXPECT_EQ(engine.liveApplications, 0);
    }
}

TEST_F(SaveAllSlides, OneSlideStillGoesThroughTheJoin) {
    powerpoint.SaveAllSlidesAsOneImage(deck("One.pptx", 1));
    EXPECT_EQ(written(), QStringList{"One.jpg"});
    // 54 plus 3 rows: even a single slide goes through the join, strip included.
    EXPECT_EQ(QImage(folder + "One.jpg").size(), QSize(96, 57));
}

TEST_F(SaveAllSlides, PresentationWithoutSlidesIsPassedOverWithoutReports) {
    const QString path = deck("Empty.pptx", 0);
    powerpoint.SaveAllSlidesAsOneImage(path);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(written().isEmpty());
    // Even with nothing to draw, the application is still told to quit.
    EXPECT_TRUE(engine.log.contains("quit"));
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SaveAllSlides, PresentationThatCannotBeOpenedIsReportedStepByStepAndWritesNothing) {
    const QString path = QStringLiteral("/decks/Broken.pptx");
    engine.decks[path] = FakeDeck{3, QSize(96, 54), QStringLiteral("The file is damaged")};
    powerpoint.SaveAllSlidesAsOneImage(path);
    const QStringList reports = prompts.failureTexts();
    ASSERT_FALSE(reports.isEmpty());
    // The first report carries the open failure's text and the open's line, 122. Every later
    // report names the same method.
    EXPECT_TRUE(reports[0].startsWith("The file is damaged\r\n" +
                                      tags::Powerpoint_SaveAllSlidesAsOneImage + "at line 122"));
    for (const QString& text : reports)
        EXPECT_TRUE(text.contains(tags::Powerpoint_SaveAllSlidesAsOneImage)) << text.toStdString();
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(engine.liveApplications, 0);
}

}  // namespace

namespace {

// The three ways the temporary folder is made unusable.
enum class TemporaryFault { Full, ReadOnly, Gone };

}  // namespace

// The office draws every slide into a file of the temporary folder, where a joined deck's slide
// images also wait: when that folder is full or cannot be written, the drawing fails for every
// slide after. That is one report naming the folder, and the job ends, as with a full output
// disk, instead of one report per slide and gapped slide sets.
TEST_F(SaveAllSlides, AFullOrUnusableTemporaryFolderEndsTheJobWithOneReportNamingIt) {
    const struct {
        TemporaryFault fault;
        const char* cause;
        const char* advice;
    } cases[] = {
        {TemporaryFault::Full, "has no space left",
         "Free some space there, or set TMPDIR to a folder with room."},
        {TemporaryFault::ReadOnly, "cannot be written (Read-only file system)",
         "Set TMPDIR to a folder you can write in."},
        {TemporaryFault::Gone, "cannot be written (No such file or directory)",
         "Set TMPDIR to a folder you can write in."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        // A 256k file system that can be filled or remounted read-only. The Gone case needs only
        // an ordinary temporary folder.
        SmallDisk disk(QStringLiteral("256k"));
        QTemporaryDir plain;
        const bool needsDisk = c.fault != TemporaryFault::Gone;
        // Without root the disk cannot be mounted, so these cases are skipped with a note rather
        // than failed.
        if (needsDisk && !disk.mounted()) {
            std::cout << "skipped (a small file system needs root and mount): " << c.cause << '\n';
            continue;
        }
        // A subfolder, so that Gone can remove it while its parent still exists.
        const QString temporary = (needsDisk ? disk.path() : plain.path()) + "/private";
        ASSERT_TRUE(QDir().mkpath(temporary));
        switch (c.fault) {
            case TemporaryFault::Full:
                disk.fill();
                break;
            case TemporaryFault::ReadOnly:
                ASSERT_TRUE(disk.makeReadOnly());
                break;
            case TemporaryFault::Gone:
                ASSERT_TRUE(QDir(temporary).removeRecursively());
                break;
        }
        prompts.messages.clear();
        // The temporary folder is passed as the scratch folder, where the office draws each slide.
        Powerpoint exports(
            {engine, clipboard, prompts, fs, events, temporary}, [this] { return folder; }, creator,
            canvas, layout);
        // What the office answers for a drawing it could not write.
        const QString big = deck(QStringLiteral("Big.pptx"), 6);
        // Every slide fails, as each one would when its drawing cannot be written.
        engine.decks[big].failingSlides = {1, 2, 3, 4, 5, 6};
        const QString next = deck(QStringLiteral("Next.pptx"), 2);
        // The job is begun first, so that the failure can end it and jobEnded() can report that.
        exports.beginJob(ImageFormat());
        exports.SaveAllSlidesAsOneImage(big);
        EXPECT_TRUE(exports.jobEnded());
        ASSERT_EQ(prompts.failureTexts().size(), 1) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.reportedLines(), QStringList{"128"});
        EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
            QStringLiteral("Cannot draw slide 1: the temporary folder \"%1\" %2. Nothing more is "
                           "saved. %3\r\n")
                .arg(temporary, QString::fromUtf8(c.cause), QString::fromUtf8(c.advice))))
            << prompts.failureTexts()[0].toStdString();
        // Only slide 1 is tried. The first failure ends the job, so slide 2 is never asked for.
        EXPECT_EQ(engine.log.count("copy 1"), 1);
        EXPECT_EQ(engine.log.count("copy 2"), 0);  // nothing more is tried
        EXPECT_TRUE(written().isEmpty());
        EXPECT_EQ(engine.liveApplications, 0);
        // Cleared so that the next case's counts of copies start from zero.
        engine.log.clear();
    }
}
