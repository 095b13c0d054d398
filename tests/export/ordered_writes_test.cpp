// Slides encoded and written by the workers while the next ones are copied: the files take
// their names in slide order, failures are reported at their line in their place, and only a
// few slides are ever on their way at once.
#include "common/failure.h"
#include "common/location_tags.h"
#include "export/jpeg_writer.h"
#include "export/powerpoint.h"
#include "support/export_fixture.h"
#include "support/fakes.h"
#include "support/gated_workers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// A base before ExportFixture, so that the workers are made before the exports that post to
// them and outlive them.
struct TwoGatedWorkers {
    GatedWorkers workers{2};
};

class OrderedWrites : protected TwoGatedWorkers, public ExportFixture {
  protected:
    OrderedWrites() : ExportFixture(&workers) { layout = 2; }

    // The slide images in the output folder, by slide number.
    QList<int> slideImages() const {
        QList<int> slides;
        for (const QString& name : QDir(out.path()).entryList({"*_Slide*.jpg"}, QDir::Files)) {
            const qsizetype at = name.lastIndexOf(QStringLiteral("_Slide")) + 6;
            slides << name.mid(at, name.size() - at - 4).toInt();
        }
        std::sort(slides.begin(), slides.end());
        return slides;
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int copies() const {
        return static_cast<int>(engine.log.filter(QRegularExpression("^copy ")).size());
    }
};

TEST_F(OrderedWrites, FilesTakeTheirNamesInSlideOrderWhenTheFirstEncodeEndsLast) {
    workers.rules[1].afterFinished = 2;
    std::mutex seen;
    QList<int> whenTheFirstStarted = {-1};
    workers.onStart = [&](int task) {
        if (task != 1) return;
        std::lock_guard lock(seen);
        whenTheFirstStarted = slideImages();
    };
    QList<QList<int>> atYields;
    events.onYield = [&] { atYields << slideImages(); };

    powerpoint.SaveEachSlideAsImage(deck("Talk.pptx", 6));

    EXPECT_TRUE(prompts.messages.empty());
    const QStringList finished = workers.finished();
    EXPECT_LT(finished.indexOf("2"), finished.indexOf("1")) << finished.join(' ').toStdString();
    // The second slide was encoded, but its file waited for the first.
    EXPECT_TRUE(whenTheFirstStarted.isEmpty());
    ASSERT_EQ(atYields.size(), 6);
    for (const QList<int>& images : atYields) {
        for (qsizetype i = 0; i < images.size(); ++i) EXPECT_EQ(images[i], i + 1);
    }
    EXPECT_EQ(slideImages(), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(written().size(), 6);  // nothing of the program's is left beside them
    EXPECT_EQ(powerpoint.slideImagesWritten(), 6);
    // The same bytes as the writer gives for Creator's picture, one slide at a time.
    for (int k = 1; k <= 6; ++k) {
        QImage picture(96, 54, QImage::Format_RGB32);
        picture.fill(FakeSlideColour(k));
        const QString alone = out.filePath(QStringLiteral("alone.jpg"));
        SavePictureAsJpg(picture, alone, ImageFormat::kDefaultQuality);
        EXPECT_EQ(contents(out.filePath(QStringLiteral("Talk_Slide%1.jpg").arg(k))),
                  contents(alone))
            << k;
        QFile::remove(alone);
    }
}

TEST_F(OrderedWrites, AFailingWriteIsReportedAtItsLineInItsPlace) {
    const Failure encoderFailure(fail::InvalidProcedureCall,
                                 QStringLiteral("Cannot save the image. GDI+ Error:37 (test)"));
    const struct {
        const char* name;
        std::function<void(Powerpoint&, const QString&)> run;
        QStringList lines;
        QString last;  // the last report's description; empty: the copy's own
    } cases[] = {
        {"each slide",
         [](Powerpoint& p, const QString& path) { p.SaveEachSlideAsImage(path); },
         {"126", "132", "126"},
         QString()},
        {"joined",
         [](Powerpoint& p, const QString& path) { p.SaveAllSlidesAsOneImage(path); },
         {"128", "134", "128", "156"},
         "No joined image of \"Talk.pptx\" was written: slides 1, 2 and 4 could not be saved. "
         "The other slide images are kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        prompts.messages.clear();
        GatedWorkers gated(2);
        // Slides 1 and 4 cannot be copied; slide 2's write, the first handed over, fails only
        // after slide 3's work has ended.
        gated.rules[1] = {0, 2, encoderFailure};
        Powerpoint exports(
            services(&gated), [this] { return folder; }, creator, canvas, layout);
        const QString talk = deck("Talk.pptx", 5);
        engine.decks[talk].failingSlides = {1, 4};
        c.run(exports, talk);

        EXPECT_EQ(prompts.reportedLines(), c.lines);
        const QStringList texts = prompts.failureTexts();
        ASSERT_EQ(texts.size(), c.lines.size());
        EXPECT_TRUE(texts[0].startsWith("Cannot draw slide 1\r\n")) << texts[0].toStdString();
        EXPECT_TRUE(texts[1].startsWith(encoderFailure.description() + "\r\n"))
            << texts[1].toStdString();
        EXPECT_TRUE(texts[2].startsWith("Cannot draw slide 4\r\n")) << texts[2].toStdString();
        if (!c.last.isEmpty()) {
            EXPECT_TRUE(texts.last().startsWith(c.last + "\r\n")) << texts.last().toStdString();
        }
        EXPECT_EQ(slideImages(), (QList<int>{3, 5}));
        EXPECT_EQ(written().size(), 2);
        EXPECT_EQ(exports.slideImagesWritten(), 2);
        EXPECT_EQ(engine.liveApplications, 0);
    }
}

TEST_F(OrderedWrites, TheLastSlidesFailureIsSaidBeforeTheNextFilesReports) {
    workers.rules[3].failure =
        Failure(fail::InvalidProcedureCall, QStringLiteral("Cannot save the image. GDI+ Error:42"));
    const QString broken = deck("Broken.pptx", 2);
    engine.decks[broken].openFailure = QStringLiteral("The file is damaged");
    powerpoint.SaveEachSlideAsImage(deck("Talk.pptx", 3));
    powerpoint.SaveEachSlideAsImage(broken);
    EXPECT_EQ(prompts.reportedLines(), (QStringList{"132", "122", "124", "140"}));
    EXPECT_TRUE(
        prompts.failureTexts()[0].contains(tags::Powerpoint_SaveEachSlideAsImage + "at line 132"));
    EXPECT_EQ(slideImages(), (QList<int>{1, 2}));
}

TEST_F(OrderedWrites, AFullDiskIsOneReportAndTheSlidesOnTheirWayAreNotLeftBehind) {
    // Slide 2 finds the disk full once slide 3 has been encoded and waits to be written.
    workers.rules[2] = {
        0, 3,
        Failure(fail::DiskFull, QStringLiteral("Cannot save the image. GDI+ Error:37 (no space "
                                               "left on the disk for \"X_Slide2.jpg\")"))};
    powerpoint.beginJob(ImageFormat());
    powerpoint.SaveEachSlideAsImage(deck("X.pptx", 6));
    ASSERT_EQ(prompts.failureTexts().size(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.reportedLines(), QStringList{"132"});
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "Cannot save the image. GDI+ Error:37 (no space left on the disk for \"X_Slide2.jpg\") "
        "Nothing more is saved.\r\n"))
        << prompts.failureTexts()[0].toStdString();
    EXPECT_TRUE(powerpoint.jobEnded());
    EXPECT_EQ(written(), QStringList{"X_Slide1.jpg"});
    EXPECT_EQ(powerpoint.slideImagesWritten(), 1);
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(OrderedWrites, ASlideWrittenBeforeAFailureThatEndsTheJobIsKept) {
    // Slide 2's write is still on its way when slide 3 cannot be drawn into a temporary folder
    // that is gone: the job ends there, and slide 2, drawn before, is saved.
    QTemporaryDir temporary;
    const QString gone = temporary.path() + QStringLiteral("/gone");
    ExportServices withScratch = services(&workers);
    withScratch.scratchFolder = gone;
    Powerpoint exports(
        withScratch, [this] { return folder; }, creator, canvas, layout);
    std::promise<void> thirdCopied;
    std::shared_future<void> third = thirdCopied.get_future().share();
    workers.onStart = [third](int task) {
        if (task == 2) third.wait();
    };
    engine.onCopy = [&thirdCopied](qint16 slide) {
        if (slide == 3) thirdCopied.set_value();
    };
    const QString talk = deck("X.pptx", 5);
    engine.decks[talk].failingSlides = {3};
    exports.beginJob(ImageFormat());
    exports.SaveEachSlideAsImage(talk);
    ASSERT_EQ(prompts.failureTexts().size(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith("Cannot draw slide 3: the temporary folder"))
        << prompts.failureTexts()[0].toStdString();
    EXPECT_TRUE(exports.jobEnded());
    EXPECT_EQ(written(), (QStringList{"X_Slide1.jpg", "X_Slide2.jpg"}));
    EXPECT_EQ(exports.slideImagesWritten(), 2);
}

TEST_F(OrderedWrites, NoMoreThanOneSlideAWorkerAndOneMoreAreOnTheirWay) {
    constexpr int kSlides = 9;
    for (const int size : {1, 2, 3}) {
        SCOPED_TRACE(size);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        engine.log.clear();
        GatedWorkers gated(size);
        // Each slide's work waits until as many slides as the limit allows have been handed
        // over, so the limit is reached.
        for (int task = 1; task <= kSlides; ++task)
            gated.rules[task].afterPosted = std::min(task + size, kSlides);
        Powerpoint exports(
            services(&gated), [this] { return folder; }, creator, canvas, layout);
        int most = 0;
        events.onYield = [&] {
            most = std::max(most, copies() - static_cast<int>(slideImages().size()));
        };
        exports.SaveEachSlideAsImage(deck("Long.pptx", kSlides));
        EXPECT_EQ(most, size + 1);
        EXPECT_EQ(slideImages().size(), kSlides);
        EXPECT_TRUE(prompts.messages.empty());
    }
}

}  // namespace
