// The save job through the real office engine, on decks the tests write themselves.
#include "export/powerpoint.h"
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/office_window.h"
#include "support/suite_decks.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <csignal>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// The window with the real engine, writing into a fresh output folder.
class OfficeExport : public ::testing::Test, protected OfficeWindow {
  protected:
    // Builds the four decks once for the whole suite, and the accessors below read them back by
    // position in this list. The last entry reuses the 4:3 design under a name with Greek and
    // Chinese letters, '#', "%20" and both quote marks. The slide contents are therefore known,
    // and only the name handling is under test.
    static void SetUpTestSuite() {
        decks = std::make_unique<SuiteDecks>(QList<std::pair<QString, DeckDesign>>{
            {QStringLiteral("Four by three"), deck4x3()},
            {QStringLiteral("Wide.hidden"), deck16x9Hidden()},
            {QStringLiteral("One"), oneSlideDeck()},
            {QStringLiteral("Ελληνικά 中文 #1 %20 'q\""), deck4x3()}});
    }
    // Releases the shared decks after the suite's last test, so no test may keep a path across
    // suites.
    static void TearDownTestSuite() { decks.reset(); }
    // Each accessor's index follows the order of the list in SetUpTestSuite; reordering that list
    // silently swaps which deck a test runs on.
    static const QString& fourByThree() { return (*decks)[0]; }
    static const QString& wide() { return (*decks)[1]; }
    static const QString& oneSlide() { return (*decks)[2]; }
    static const QString& unusual() { return (*decks)[3]; }

    // Every test starts with its own empty output folder in the window's folder field, with a
    // trailing slash, because the tests build expected paths by appending file names directly to
    // it.
    OfficeExport() { setFolder(out.path() + QLatin1Char('/')); }

    // Text3 is the field that Form_Load fills from the stored "Folder" setting, as the folder test
    // below checks.
    void setFolder(const QString& folder) { form->Text3->setText(folder); }
    // Only regular files, sorted by name, so comparisons with expected lists do not depend on the
    // file system's order. Hidden files are left out, which is why the extension test lists its
    // folder with its own filter.
    QStringList written(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // Thin forward to OfficeWindow's runJob, which drives the window's job with the given option
    // and files.
    void run(const QString& option, const QStringList& files) { runJob(option, files); }

    // Inline static, so all tests of the suite share one set of decks.
    static inline std::unique_ptr<SuiteDecks> decks;

    // One QTemporaryDir per test object, so each test's output starts empty and is removed with
    // the fixture.
    QTemporaryDir out;
};

// Loads folder + base + "_Slide<k>.jpg" for every slide of the design and checks its size and two
// probe colours. A failed ASSERT here ends only this helper, not the calling test.
void expectSlides(const QString& folder, const QString& base, const DeckDesign& design,
                  QSize size) {
    // k counts from 1 to match the file names; the design's slides are indexed from 0, hence k -
    // 1.
    for (int k = 1; k <= design.slides.size(); ++k) {
        const QImage image(folder + base + QStringLiteral("_Slide%1.jpg").arg(k));
        ASSERT_EQ(image.size(), size) << base.toStdString() << " slide " << k;
        const SlideDesign& slide = design.slides[k - 1];
        // Colours are compared with a tolerance of 12 rather than exactly, since the images are
        // JPEG.
        EXPECT_TRUE(closeColour(image.pixelColor(boxProbe(slide)), slide.boxColour, 12))
            << base.toStdString() << " slide " << k;
        EXPECT_TRUE(
            closeColour(image.pixelColor(backgroundProbe(design, slide)), slide.background, 12))
            << base.toStdString() << " slide " << k;
    }
}

}  // namespace

// Hidden slides are exported too: the wide deck's slide list yields four files, and the order
// follows the name sort.
TEST_F(OfficeExport, EachSlideBecomesAJpegOfItsOwnSizeHiddenSlidesIncluded) {
    run(option::EachSlide, {fourByThree(), wide()});
    // A single "Done." box means no failure was reported for either deck.
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    const QString folder = out.path() + QLatin1Char('/');
    EXPECT_EQ(written(folder), (QStringList{"Four by three_Slide1.jpg", "Four by three_Slide2.jpg",
                                            "Four by three_Slide3.jpg", "Wide.hidden_Slide1.jpg",
                                            "Wide.hidden_Slide2.jpg", "Wide.hidden_Slide3.jpg",
                                            "Wide.hidden_Slide4.jpg"}));
    // The width stays 960 for both shapes and the height follows the aspect: 960 * 3 / 4 = 720 for
    // 4:3 and 960 * 9 / 16 = 540 for 16:9.
    expectSlides(folder, QStringLiteral("Four by three"), deck4x3(), QSize(960, 720));
    expectSlides(folder, QStringLiteral("Wide.hidden"), deck16x9Hidden(), QSize(960, 540));

    // A second run replaces the images.
    QFile::remove(folder + "Wide.hidden_Slide2.jpg");
    {
        // One image is removed and another is overwritten with four bytes that do not load as an
        // image. expectSlides after the rerun only passes if both were written again.
        QFile junk(folder + "Wide.hidden_Slide1.jpg");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        junk.write("junk");
    }
    run(option::EachSlide, {wide()});
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    expectSlides(folder, QStringLiteral("Wide.hidden"), deck16x9Hidden(), QSize(960, 540));
}

// The job must work without the system clipboard. Text the user put there survives, and no slide
// image is left on it.
TEST_F(OfficeExport, TheUsersClipboardIsNeitherUsedNorChangedByAJob) {
    QClipboard* system = QGuiApplication::clipboard();
    system->setText(QStringLiteral("the user's own text"));
    run(option::EachSlide, {fourByThree()});
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    EXPECT_EQ(system->text(), QStringLiteral("the user's own text"));
    EXPECT_TRUE(system->image().isNull());

    // The user copies a picture again and again while the job runs: no slide is that picture.
    QImage copied(960, 720, QImage::Format_RGB32);
    // A zero-interval timer fires whenever the event loop is idle. Because the job yields to the
    // event loop, the user's green image is placed on the clipboard over and over while slides are
    // being drawn.
    copied.fill(Qt::green);
    QTimer copying;
    QObject::connect(&copying, &QTimer::timeout, [&] { system->setImage(copied); });
    copying.start(0);
    run(option::EachSlide, {wide()});
    copying.stop();
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    expectSlides(out.path() + QLatin1Char('/'), QStringLiteral("Wide.hidden"), deck16x9Hidden(),
                 QSize(960, 540));
    // After the job the clipboard still holds the user's picture, so the job did not overwrite it
    // at the end either.
    EXPECT_EQ(system->image().pixel(0, 0), copied.pixel(0, 0));
}

// The one-slide deck has no second slide and is passed over without a failure box. Only the first
// deck yields a file.
TEST_F(OfficeExport, OneSlideOfADeck) {
    const QString folder = out.path() + QLatin1Char('/');
    run(option::SecondSlide, {fourByThree(), oneSlide()});  // the one-slide deck has no slide 2
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    EXPECT_EQ(written(folder), QStringList{"Four by three_Slide2.jpg"});
    const QImage image(folder + "Four by three_Slide2.jpg");
    // slides[1] is the second slide, the one that was saved.
    const SlideDesign slide = deck4x3().slides[1];
    EXPECT_TRUE(closeColour(image.pixelColor(boxProbe(slide)), slide.boxColour, 12));
}

// Five broken inputs: a path that does not exist, an empty file, the first half of a real deck,
// 20000 random bytes (seed 7) and a plain text file. All carry a .pptx name, and a good deck
// follows them.
TEST_F(OfficeExport, BrokenInputIsReportedAndTheJobGoesOn) {
    QTemporaryDir broken;
    const QStringList bad{
        broken.filePath("missing.pptx"),
        writeZeroByteFile(broken.path(), "empty.pptx"),
        writeTruncatedCopy(fourByThree(), broken.path(), "cut.pptx", 0.5),
        writeRandomBytes(broken.path(), "noise.pptx", 20000, 7),
        writeTextFile(broken.path(), "letter.pptx", "Dear reader,\nthis is no presentation.\n"),
    };
    // The list is copied so `bad` keeps its five entries for the counts below.
    run(option::EachSlide, QStringList(bad) << oneSlide());

    // One box per file: the count and the close, which fail only because the deck was never
    // opened, say nothing more.
    EXPECT_EQ(fakes.prompts.reportedLines(), QStringList(bad.size(), QStringLiteral("122")));
    for (const QString& text : fakes.prompts.failureTexts())
        EXPECT_TRUE(text.contains("in Pelmora2021/08/31.Powerpoint.SaveEachSlideAsImage at line"));
    // The office's own words come first in the report of the failed open.
    const QString first = fakes.prompts.failureTexts().value(0);
    // The failed open's text must not start with a bare line break, so the office's message comes
    // before the appended location.
    EXPECT_FALSE(first.startsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(fakes.prompts.texts().last(), QStringLiteral("Done."));
    EXPECT_EQ(written(out.path()), QStringList{"One_Slide1.jpg"});
    // Four files, because the missing path was never created. The count stays the same, so the job
    // added nothing to that folder and removed nothing from it.
    EXPECT_EQ(written(broken.path()).size(), 4);  // the user's files are untouched
}

// '#', "%41", quotes and non-Latin letters appear in the folder and the deck name. The images must
// land in that folder under the deck's name exactly as written.
TEST_F(OfficeExport, UnusualCharactersInTheDeckAndTheFolder) {
    const QString folder = out.filePath(QStringLiteral("Ausgabe #5 %41 'x\" Ελλάδα 中国")) + "/";
    ASSERT_TRUE(QDir().mkpath(folder));
    setFolder(folder);
    run(option::EachSlide, {unusual()});
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    expectSlides(folder, QStringLiteral("Ελληνικά 中文 #1 %20 'q\""), deck4x3(), QSize(960, 720));
}

// The "Folder" setting as a person writes it by hand: the window's job saves every image inside
// that one folder, nothing beside it.
TEST_F(OfficeExport, TheStoredFolderInEveryFormGetsEveryImageInsideIt) {
    // Each case pairs a stored "Folder" value with what Form_Load shows. A trailing slash is
    // added, "//images" and "/images/." collapse to "/images/", and "/other/../images" is kept as
    // written.
    const struct {
        const char* written;  // below `out`, which holds "images", "images/sub" and "other"
        const char* shown;
    } cases[] = {
        {"/images", "/images/"},
        {"/images/", "/images/"},
        {"/other/../images", "/other/../images/"},
        {"//images", "/images/"},
        {"/images/.", "/images/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // A fresh parent per case, so files left by one case cannot satisfy the checks of another.
        QTemporaryDir parent;
        ASSERT_TRUE(QDir(parent.path()).mkpath("images/sub"));
        ASSERT_TRUE(QDir(parent.path()).mkpath("other"));
        fakes.settings.values[QStringLiteral("Folder")] =
            parent.path() + QString::fromUtf8(c.written);
        // A new window per case, so that Form_Load reads the setting just changed.
        form = std::make_unique<Form1>(fakes.servicesOn(engine, clipboard, events), imageLayout);
        form->Form_Load();
        EXPECT_EQ(form->Text3->text(), parent.path() + QString::fromUtf8(c.shown));
        run(option::EachSlide, {oneSlide()});
        EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
        // Both modes run, so the folder ends up with the per-slide image and the joined "One.jpg".
        run(option::AllSlidesAsOne, {oneSlide()});
        EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
        const QString images = parent.filePath("images") + QLatin1Char('/');
        EXPECT_EQ(written(images), (QStringList{"One.jpg", "One_Slide1.jpg"}));
        expectSlides(images, QStringLiteral("One"), oneSlideDeck(), QSize(960, 720));
        // Hidden entries are included, so even a stray dot-file beside "images" would fail this
        // check.
        EXPECT_EQ(
            QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"images", "other"}));
        EXPECT_TRUE(QDir(parent.filePath("images/sub")).isEmpty());
        EXPECT_TRUE(QDir(parent.filePath("other")).isEmpty());
    }
}

// Files whose names have no extension of their own are saved under their whole names.
TEST_F(OfficeExport, ANameWithoutAnExtensionKeepsItsWholeNameInTheImages) {
    // The three names have no extension: no dot at all, a single dash, and a leading dot only.
    QTemporaryDir named;
    QStringList files;
    for (const char* name : {"deckA", "-", ".hidden"}) {
        files << named.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(oneSlide(), files.last()));
    }
    run(option::EachSlide, files);
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    run(option::AllSlidesAsOne, files);
    EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    const QString folder = out.path() + QLatin1Char('/');
    // QDir::Hidden is needed here because ".hidden.jpg" and ".hidden_Slide1.jpg" start with a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"-.jpg", "-_Slide1.jpg", ".hidden.jpg", ".hidden_Slide1.jpg",
                           "deckA.jpg", "deckA_Slide1.jpg"}));
    for (const char* base : {"deckA", "-", ".hidden"})
        expectSlides(folder, QString::fromUtf8(base), oneSlideDeck(), QSize(960, 720));
}

// The probe keeps the last non-zero process id seen while the job ran. After the window is dropped
// and the engine shuts the office down, no process with that id may remain.
TEST_F(OfficeExport, NoOfficeProcessOutlivesTheEngine) {
    // The job yields to the event loop while the office works; the probe sees its process then.
    qint64 pid = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (const qint64 running = engine.officeProcessId()) pid = running;
    });
    probe.start(0);
    run(option::FirstSlide, {oneSlide()});
    probe.stop();
    ASSERT_GT(pid, 0);
    form.reset();
    engine.shutdownOffice();
    // kill with signal 0 sends nothing and only checks for the process; it fails when no such
    // process exists.
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
    EXPECT_EQ(engine.officeProcessId(), 0);
}

// The engine is pointed at a program path that does not exist. The check must show the message and
// then call the ending callback.
TEST(OfficeStartUpCheck, WithoutTheOfficeTheProgramEndsWithTheMessage) {
    PrivateClipboard clipboard;
    OfficeSettings settings;
    settings.program = QStringLiteral("/nonexistent/libreoffice/program/soffice.bin");
    OfficeEngine engine(clipboard, settings);
    FakePrompts prompts;
    bool ended = false;
    CheckPowerPointInstalled(engine, prompts, [&] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_EQ(prompts.texts(),
              QStringList{"PowerPoint is not installed on this computer. You need to have it "
                          "installed to use this software without error."});
}
