// The per-slide exports against the scriptable application.
#include "common/location_tags.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/file_system.h"
#include "support/export_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Adds nothing to ExportFixture; each test uses its fake engine, clipboard, prompts and output
// folder.
class SlideExport : public ExportFixture {};

}  // namespace

TEST_F(SlideExport, EachSlideGetsItsOwnJpegAndTheBitmapsAreGone) {
    // Registers a three-slide fake deck and returns its path.
    const QString path = deck(QStringLiteral("Intro.pptx"), 3);
    powerpoint.SaveEachSlideAsImage(path);

    EXPECT_TRUE(prompts.messages.empty());
    // written() lists what is in the output folder; only the three JPEG images remain, named after
    // the base.
    EXPECT_EQ(written(), (QStringList{"Intro_Slide1.jpg", "Intro_Slide2.jpg", "Intro_Slide3.jpg"}));
    for (int k = 1; k <= 3; ++k) {
        const QImage image(out.filePath(QStringLiteral("Intro_Slide%1.jpg").arg(k)));
        // 96 by 54 is the fake slide's size. The centre pixel is compared with the slide's colour
        // within 4 per channel, because JPEG does not keep colours exactly.
        ASSERT_EQ(image.size(), QSize(96, 54));
        const QColor got = image.pixelColor(48, 27), want = FakeSlideColour(k);
        EXPECT_NEAR(got.red(), want.red(), 4);
        EXPECT_NEAR(got.green(), want.green(), 4);
        EXPECT_NEAR(got.blue(), want.blue(), 4);
    }
    // One application per deck: it is created, made visible, the deck opened and counted, each
    // slide copied in order, then closed, quit and released.
    EXPECT_EQ(engine.log, (QStringList{"create", "visible -1", "open " + path + " 0 0 -1", "count",
                                       "copy 1", "copy 2", "copy 3", "close", "quit", "release"}));
    // Every application created was let go.
    EXPECT_EQ(engine.liveApplications, 0);
    EXPECT_EQ(events.yields, 3);  // one per deleted bitmap
}

TEST_F(SlideExport, NamesFollowTheBaseNameAndLandInsideTheFolderHoweverItIsWritten) {
    // Each case puts one deck in a fresh parent folder and writes to OUT through a differently
    // spelled path.
    const struct {
        const char* file;
        const char* folderSuffix;  // appended to the output folder without its separator
        const char* expected;
    } cases[] = {
        {"Q3.report.pptx", "/", "Q3.report_Slide1.jpg"},
        {"b.c.pptx", "/", "b.c_Slide1.jpg"},
        {"Intro.pptx", "", "Intro_Slide1.jpg"},  // no final separator: still inside
        {"Intro.pptx", "/.", "Intro_Slide1.jpg"},
        {"Intro.pptx", "/sub/..", "Intro_Slide1.jpg"},
        {"Ελληνικά #1 %20 \"q\".pptx", "/", "Ελληνικά #1 %20 \"q\"_Slide1.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in OUT" + c.folderSuffix);
        QTemporaryDir parent;
        QDir(parent.path()).mkpath("OUT/sub");
        // The folder is used as written. With a final separator, without one, or through /. and
        // /sub/.. parts, it must still resolve to OUT.
        folder = parent.filePath("OUT") + QString::fromUtf8(c.folderSuffix);
        // A new job per case, so nothing saved by an earlier case counts against this one.
        powerpoint.beginJob(ImageFormat());
        powerpoint.SaveEachSlideAsImage(deck(QString::fromUtf8(c.file), 1));
        // The only file in OUT, hidden ones included, is the image named after the base.
        EXPECT_EQ(QDir(parent.filePath("OUT")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QString::fromUtf8(c.expected)});
        // Nothing beside the folder, nor in its sub-folder.
        EXPECT_EQ(
            QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"OUT"});
        EXPECT_TRUE(QDir(parent.filePath("OUT/sub")).isEmpty());
    }
    EXPECT_TRUE(prompts.messages.empty());
}

// A name without an extension of its own keeps the whole name as its base, for every option;
// such files do not take each other's names, and the name checks see the real names.
TEST_F(SlideExport, ANameWithoutAnExtensionIsItsOwnBase) {
    // slideImage is slide 1's name as SaveXSlideAsImage gives it, and joinedImage is the joined
    // image's name. A leading dot never starts an extension, so .pptx stays whole; deck. loses
    // only its trailing dot.
    const struct {
        const char* file;
        const char* slideImage;   // of the first slide, every option but the joined one
        const char* joinedImage;  // the joined option's
    } cases[] = {
        {"deckA", "deckA_Slide1.jpg", "deckA.jpg"},
        {"-", "-_Slide1.jpg", "-.jpg"},
        {".hidden", ".hidden_Slide1.jpg", ".hidden.jpg"},
        {".pptx", ".pptx_Slide1.jpg", ".pptx.jpg"},
        {".hidden.pptx", ".hidden_Slide1.jpg", ".hidden.jpg"},
        {"deck.", "deck_Slide1.jpg", "deck.jpg"},
        {"Q3.report.pptx", "Q3.report_Slide1.jpg", "Q3.report.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = deck(QString::fromUtf8(c.file), 2);
        // Clears the previous case's images from the folder before each case.
        for (const QString& file : written()) QFile::remove(out.filePath(file));
        powerpoint.beginJob(ImageFormat());
        powerpoint.SaveXSlideAsImage(path, 1);
        EXPECT_EQ(written(), QStringList{QString::fromUtf8(c.slideImage)});
        // The slide image is removed so that written() afterwards shows only the joined image.
        QFile::remove(out.filePath(QString::fromUtf8(c.slideImage)));
        powerpoint.beginJob(ImageFormat());
        powerpoint.SaveAllSlidesAsOneImage(path);
        EXPECT_EQ(written(), QStringList{QString::fromUtf8(c.joinedImage)});
        // Any prompt here would mean a name check going wrong on these names; its text is printed
        // on failure.
        EXPECT_TRUE(prompts.messages.empty()) << prompts.texts().join('\n').toStdString();
    }

    // Two such files in one job: each is saved under its own name.
    for (const QString& file : written()) QFile::remove(out.filePath(file));
    powerpoint.beginJob(ImageFormat());
    // deckA and deckB have no extension, yet their images do not clash.
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("deckA"), 2));
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("deckB"), 1));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(written(), (QStringList{"deckA_Slide1.jpg", "deckA_Slide2.jpg", "deckB_Slide1.jpg"}));

    // The same whole name from two folders still collides, said with the whole names.
    const QString other = QStringLiteral("/decks/other/deckA");
    // Registered straight in the engine, in a folder other than the one deck() uses; the message
    // shows that deck's file as /decks/deckA.
    engine.decks[other] = FakeDeck{1, QSize(96, 54), std::nullopt};
    powerpoint.SaveEachSlideAsImage(other);
    // Exactly one failure: the clash is reported once for the whole deck.
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "Nothing was saved for \"/decks/other/deckA\": its images would replace those of "
        "\"/decks/deckA\", saved earlier in this job.\r\n"))
        << prompts.failureTexts()[0].toStdString();

    // The length check counts the whole name: 246 bytes and "_Slide1.jpg" make 257.
    prompts.messages.clear();
    const QString longName(246, QLatin1Char('n'));
    // Still the same job; this deck has no clash, only a name that is too long.
    powerpoint.SaveEachSlideAsImage(deck(longName, 1));
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        QStringLiteral("The image names for \"%1\" would be 257 bytes long").arg(longName)))
        << prompts.failureTexts()[0].toStdString();
}

TEST_F(SlideExport, XSlideWritesOnlyThatSlideAndNothingBeyondTheCount) {
    // Slide 2 of three: only its image is written.
    powerpoint.SaveXSlideAsImage(deck(QStringLiteral("Talk.pptx"), 3), 2);
    EXPECT_EQ(written(), QStringList{"Talk_Slide2.jpg"});

    // Slide 2 of a one-slide deck, and a deck without slides: nothing, silently.
    powerpoint.SaveXSlideAsImage(deck(QStringLiteral("One.pptx"), 1), 2);
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("Empty.pptx"), 0));
    powerpoint.SaveXSlideAsImage(deck(QStringLiteral("Empty.pptx"), 0), 1);
    EXPECT_EQ(written(), QStringList{"Talk_Slide2.jpg"});
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(engine.liveApplications, 0);
    EXPECT_EQ(engine.log.count("quit"), 4);
}

TEST_F(SlideExport, AFailedOpenIsReportedWithItsCascadeAndTheInstanceStillQuits) {
    const QString path = deck(QStringLiteral("Broken.pptx"), 2);
    // The fake engine fails the open with this text.
    engine.decks[path].openFailure = QStringLiteral("The file is damaged");
    // A picture already on the clipboard must not be taken for a slide and written.
    clipboard.setImage(QImage(8, 8, QImage::Format_RGB32));  // an older picture is at hand

    powerpoint.SaveEachSlideAsImage(path);
    // The failure is reported at the open and again at each later step that relies on the open
    // deck; the first report carries the engine's text and the place it came from.
    EXPECT_EQ(prompts.reportedLines(), (QStringList{"122", "124", "140"}));
    EXPECT_TRUE(prompts.failureTexts().at(0).startsWith(
        "The file is damaged\r\nin Pelmora2021/08/31.Powerpoint.SaveEachSlideAsImage at line 122"));

    prompts.messages.clear();
    powerpoint.SaveXSlideAsImage(path, 1);
    // SaveXSlideAsImage reports at its own set of labels and names its own location tag.
    EXPECT_EQ(prompts.reportedLines(), (QStringList{"122", "124", "126", "138"}));
    EXPECT_TRUE(prompts.failureTexts().at(0).contains(tags::Powerpoint_SaveXSlideAsImage));

    EXPECT_TRUE(written().isEmpty());  // no image from the older picture
    // Both failed calls still quit their application.
    EXPECT_EQ(engine.log.count("quit"), 2);
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SlideExport, AnInstanceThatCannotBeCreatedGivesOneReportPerStep) {
    // With no instance, every later step reports too; the first report starts with the creation
    // error.
    engine.createFails = true;
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("A.pptx"), 2));
    EXPECT_EQ(prompts.reportedLines(), (QStringList{"118", "120", "122", "124", "140", "142"}));
    EXPECT_TRUE(prompts.failureTexts().at(0).startsWith("The office cannot be started\r\n"));
}

TEST_F(SlideExport, AnEmptyClipboardIsReportedAndWritesNothing) {
    engine.copyLeavesClipboardEmpty = true;
    // A picture that creator holds beforehand must not be written either.
    creator.setPicture(QImage(8, 8, QImage::Format_RGB32));  // Creator holds an older picture
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("A.pptx"), 2));
    // Two reports per slide, for two slides.
    EXPECT_EQ(prompts.reportedLines(), (QStringList{"128", "130", "128", "130"}));
    EXPECT_EQ(clipboard.reads, 2 * kClipboardAttempts);  // 1000 tries for each slide
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(SlideExport, ASlideNumberBelowOneIsReportedAtTheCopy) {
    // A slide number of 0 fails at the copy with one report and writes nothing.
    powerpoint.SaveXSlideAsImage(deck(QStringLiteral("A.pptx"), 2), 0);
    EXPECT_EQ(prompts.reportedLines(), QStringList{"126"});
    EXPECT_TRUE(prompts.failureTexts().at(0).startsWith("Subscript out of range\r\n"));
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(SlideExport, AWriterFailureIsReportedAtItsLineAndTheBitmapStillGoes) {
    QDir(out.path()).mkdir("A_Slide1.jpg");  // a folder where the image should go
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("A.pptx"), 1));
    EXPECT_EQ(prompts.reportedLines(), QStringList{"132"});
    EXPECT_TRUE(prompts.failureTexts().at(0).startsWith("Cannot save the image. GDI+ Error:"));
    // The bitmap is removed even though writing the JPEG failed.
    EXPECT_FALSE(QFile::exists(out.filePath("A_Slide1.bmp")));
}

// A file already at the image's name, not even an image, is replaced without a prompt.
TEST_F(SlideExport, ASecondRunReplacesTheImages) {
    {
        QFile old(out.filePath("A_Slide1.jpg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not an image");
    }
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("A.pptx"), 1));
    EXPECT_EQ(QImage(out.filePath("A_Slide1.jpg")).size(), QSize(96, 54));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SlideExport, AnOutputFolderThatIsGoneIsReportedOnceAndEndsTheJob) {
    // A folder that does not exist, so the first write fails.
    folder = out.filePath("missing") + QLatin1Char('/');
    powerpoint.SaveEachSlideAsImage(deck(QStringLiteral("A.pptx"), 3));
    EXPECT_EQ(prompts.reportedLines(), QStringList{"132"});
    EXPECT_TRUE(prompts.failureTexts().at(0).startsWith(
        "The output folder \"" + out.filePath("missing") + "\" is gone; nothing more is saved."));
    // The job ends: no later slide or deck is tried, so copy 2 never appears in the log.
    EXPECT_TRUE(powerpoint.jobEnded());
    EXPECT_FALSE(engine.log.contains("copy 2"));
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SlideExport, AnApplicationThatEndsMidDeckIsReportedOnceAndNothingMoreIsTried) {
    // As a 200-slide deck whose office is killed at slide 5.
    const QString path = deck(QStringLiteral("Long.pptx"), 200);
    // The fake application ends when slide 5 is reached.
    engine.decks[path].endsAtSlide = 5;
    powerpoint.SaveEachSlideAsImage(path);
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_EQ(prompts.reportedLines(), QStringList{"126"});
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "The application has ended The rest of \"Long.pptx\" was not saved.\r\n"));
    // Slides 1 to 4 were written before the end; nothing from slide 5 on.
    EXPECT_EQ(written(), (QStringList{"Long_Slide1.jpg", "Long_Slide2.jpg", "Long_Slide3.jpg",
                                      "Long_Slide4.jpg"}));
    EXPECT_FALSE(engine.log.contains("copy 6"));
    EXPECT_FALSE(powerpoint.jobEnded());  // the next file gets a new application
    EXPECT_EQ(engine.liveApplications, 0);
}

TEST_F(SlideExport, ImageNamesTooLongForTheFileSystemAreReportedOncePerFile) {
    // "<base>_Slide10.jpg" of a 244-byte base is 256 bytes: one more than a name may have.
    const QString base(244, QLatin1Char('n'));
    // Every option is checked against the same 256 bytes, the length of slide 10's name; the
    // joined option is refused too, though its own name is shorter.
    const struct {
        const char* name;
        std::function<void(const QString&)> run;
    } exports[] = {
        {"each", [&](const QString& p) { powerpoint.SaveEachSlideAsImage(p); }},
        {"tenth", [&](const QString& p) { powerpoint.SaveXSlideAsImage(p, 10); }},
        {"joined", [&](const QString& p) { powerpoint.SaveAllSlidesAsOneImage(p); }},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        prompts.messages.clear();
        // A ten-slide deck whose base is 244 bytes.
        e.run(deck(base + ".pptx", 10));
        ASSERT_EQ(prompts.failureTexts().size(), 1);
        EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
            "The image names for \"" + base +
            ".pptx\" would be 256 bytes long; the output folder allows at most 255. Rename the "
            "presentation.\r\n"))
            << prompts.failureTexts()[0].toStdString();
        EXPECT_EQ(prompts.reportedLines(), QStringList{"124"});
        EXPECT_TRUE(written().isEmpty());
        // No application is left running after the refusal.
        EXPECT_EQ(engine.liveApplications, 0);
    }
    // A slide the deck does not have writes and says nothing, however long the name would be.
    for (const qint16 slide : {qint16(10), qint16(11)}) {
        SCOPED_TRACE(slide);
        prompts.messages.clear();
        powerpoint.SaveXSlideAsImage(deck(base + ".pptx", 9), slide);
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_TRUE(written().isEmpty());
        EXPECT_EQ(engine.liveApplications, 0);
    }
    // Nine slides stay within the limit: "_Slide9.jpg" makes 255 bytes.
    prompts.messages.clear();
    powerpoint.SaveEachSlideAsImage(deck(base + ".pptx", 9));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(written().size(), 9);
}

// What each export call says it made: the slides counted and the output images in slide order,
// a joined image last, and nothing for slides that gave no image.
TEST_F(SlideExport, EachCallRecordsItsDeckAndTheImagesItWrote) {
    // Three decks: one that opens, one whose open fails, and one whose application ends at slide
    // 3, leaving two images.
    const QString talk = deck(QStringLiteral("Talk.pptx"), 3);
    const QString broken = deck(QStringLiteral("Broken.pptx"), 2);
    engine.decks[broken].openFailure = QStringLiteral("The file is damaged");
    const QString lost = deck(QStringLiteral("Lost.pptx"), 9);
    engine.decks[lost].endsAtSlide = 3;
    // The full path of an output image, as the records hold them.
    const auto image = [&](const char* name) { return out.filePath(QString::fromUtf8(name)); };
    const struct {
        const char* what;
        std::function<void()> call;
        QString path;
        qint32 slides;
        QList<ImageRecord> images;
    } cases[] = {
        {"each slide",
         [&] { powerpoint.SaveEachSlideAsImage(talk); },
         talk,
         3,
         {{image("Talk_Slide1.jpg"), 1},
          {image("Talk_Slide2.jpg"), 2},
          {image("Talk_Slide3.jpg"), 3}}},
        {"x slide",
         [&] { powerpoint.SaveXSlideAsImage(talk, 2); },
         talk,
         3,
         {{image("Talk_Slide2.jpg"), 2}}},
        {"x slide beyond the count", [&] { powerpoint.SaveXSlideAsImage(talk, 7); }, talk, 3, {}},
        {"joined",
         [&] { powerpoint.SaveAllSlidesAsOneImage(talk); },
         talk,
         3,
         {{image("Talk.jpg"), 0}}},
        {"not opened", [&] { powerpoint.SaveEachSlideAsImage(broken); }, broken, -1, {}},
        {"ended mid-deck",
         [&] { powerpoint.SaveEachSlideAsImage(lost); },
         lost,
         9,
         {{image("Lost_Slide1.jpg"), 1}, {image("Lost_Slide2.jpg"), 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a job, so lastDeck describes only this call.
        powerpoint.beginJob(ImageFormat());
        c.call();
        EXPECT_EQ(powerpoint.lastDeck().path, c.path);
        // A deck that never opened records -1 slides. A slide past the count records the count and
        // no images, and the joined image records slide 0.
        EXPECT_EQ(powerpoint.lastDeck().slideCount, c.slides);
        ASSERT_EQ(powerpoint.lastDeck().images.size(), c.images.size());
        for (qsizetype i = 0; i < c.images.size(); ++i) {
            EXPECT_EQ(powerpoint.lastDeck().images[i].path, c.images[i].path);
            EXPECT_EQ(powerpoint.lastDeck().images[i].slide, c.images[i].slide);
        }
    }
}
