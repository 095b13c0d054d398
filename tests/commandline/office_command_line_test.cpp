// The program run from the command line, as a script would: its exit status, its images and
// what it says on standard error. Tests whose names begin with "Office" drive the real office.
#include "platform/office/running_offices.h"
#include "support/deck_fixtures.h"
#include "support/files_below.h"
#include "support/program_with_bytes.h"
#include "support/suite_decks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane::fixtures;
using slidevane::FindProcessesBelow;
using slidevane::testing::FilesBelow;
using slidevane::testing::FourByThreeAndWide;
using slidevane::testing::RunProgramWithBytes;
using slidevane::testing::SuiteDecks;

namespace {

// What one run of the program left behind: its exit status, its standard output, and its standard
// error split into lines with blank lines dropped. The status stays -1 when run() could not start
// the program or it did not end in time; run() sets it to -2 when the program ended other than
// normally.
struct Outcome {
    int status = -1;
    QString out;
    QStringList errorLines;
};

// A home of its own for each run's settings; the office's kept profile is shared with the other
// tests. No display and no platform is named, as on a server.
class ProgramRun {
  public:
    // Makes the config folder inside the temporary home as soon as the object exists, so a test
    // can write settingsFile() before the first run and XDG_CONFIG_HOME names a folder that is
    // already there.
    ProgramRun() { QDir().mkpath(config()); }

    QString config() const { return home.filePath(QStringLiteral("config")); }
    // The settings store that tests write before a run and read back after it; it lies under this
    // object's own home, so it goes when the QTemporaryDir does.
    QString settingsFile() const { return config() + QStringLiteral("/Kestrova.conf"); }

    // Runs the built program with the given arguments, waits up to 300000 ms (five minutes) for it
    // to end, and reads both outputs only after it has finished.
    Outcome run(const QStringList& arguments) const {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these three removed, the program has no display and no chosen Qt platform, as on a
        // server; the no-argument case in the first test depends on this to get its "no display"
        // message.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // The program looks for its settings under this run's own config folder, so it reads what
        // a test wrote there and never touches the user's real settings.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        program.setProcessEnvironment(env);
        // SLIDEVANE_BINARY_DIR is a string literal set at build time; the adjacent literals join
        // into the full path of the program.
        program.setProgram(QStringLiteral(SLIDEVANE_BINARY_DIR "/slidevane"));
        program.setArguments(arguments);
        program.start();
        Outcome result;
        // On a failed start or a timeout, the Outcome keeps status -1 and empty output, so every
        // expectation that uses it fails.
        if (!program.waitForStarted() || !program.waitForFinished(300000)) return result;
        // A crash or a signal gives -2, which differs both from any exit code the program picks
        // and from the -1 of a run that never finished.
        result.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
        result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        // SkipEmptyParts drops the empty piece after the last newline, so a two-line message gives
        // exactly two entries.
        result.errorLines =
            QString::fromLocal8Bit(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return result;
    }

  private:
    // Deleted with its contents when the ProgramRun is destroyed; each fixture instance gets its
    // own.
    QTemporaryDir home;
};

// The plain files directly in folder, sorted by name. Files in subfolders are not listed, which is
// why keep-folders output is checked per subfolder or with FilesBelow.
QStringList written(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The pixel size of an image file; a missing or unreadable file gives an empty size, which matches
// no expected size.
QSize sizeOf(const QString& file) {
    return QImage(file).size();
}

}  // namespace

// Each case runs the program once and checks its status and only the first line of each output: 0
// for help and version, 2 for every usage error.
TEST(CommandLineProgram, HelpVersionAndUsageErrorsWithoutStartingAJob) {
    const struct {
        QStringList arguments;
        int status;
        const char* out;    // the first line of standard output; "" none
        const char* error;  // the first line of standard error; "" none
    } cases[] = {
        {{"--help"}, 0, "Usage: slidevane [options] FILE_OR_FOLDER... --output DIR", ""},
        {{"--version"}, 0, "slidevane 0.1.0", ""},
        {{"talk.pptx"}, 2, "", "slidevane: the output folder is missing (--output DIR)."},
        {{"talk.pptx", "--output", "/tmp", "--sideways"},
         2,
         "",
         "slidevane: unknown option --sideways."},
        {{"--output", "/tmp"}, 2, "", "slidevane: no presentation file or folder was given."},
        {{"talk.pptx", "--output", "/dev/null/images"},
         2,
         "",
         "slidevane: the output folder \"/dev/null/images\" cannot be made: \"/dev/null\" is "
         "not a folder."},
        {{"talk.pptx", "--output", "/tmp", "--shard", "2/2"},
         2,
         "",
         "slidevane: --shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), "
         "not \"2/2\"."},
        {{"--files-from", "/nonexistent/decks.txt", "--output", "/tmp"},
         2,
         "",
         "slidevane: the file list \"/nonexistent/decks.txt\" cannot be read: No such file or "
         "directory."},
        {{"talk.pptx", "--output", "/tmp", "--manifest", "/tmp"},
         2,
         "",
         "slidevane: the manifest \"/tmp\" is a folder."},
        {{}, 2, "", "slidevane: no display: run slidevane --help for the command line"},
    };
    // One home serves every case, so the last check covers all of the runs: none of them created a
    // settings file.
    const ProgramRun program;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome run = program.run(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // section('\n', 0, 0) is the text before the first newline, or the whole text if there is
        // no newline; empty output gives "", which matches the cases that expect no output.
        EXPECT_EQ(run.out.section('\n', 0, 0), QString::fromUtf8(c.out));
        // value(0) gives an empty string when there are no error lines at all, which matches the
        // cases with "".
        EXPECT_EQ(run.errorLines.value(0), QString::fromUtf8(c.error));
        // Errors are two lines: the problem, then where the help is.
        if (c.status == 2 && !c.arguments.isEmpty()) {
            EXPECT_EQ(run.errorLines.value(1),
                      QStringLiteral("Try 'slidevane --help' for more information."));
            EXPECT_EQ(run.errorLines.size(), 2);
        }
    }
    EXPECT_FALSE(QFile::exists(program.settingsFile()));  // the store is only ever read
}

namespace {

// A fixture for the tests that drive the real office. The two sample decks are made once per suite
// and released after it; each test gets a fresh output folder and a fresh ProgramRun home.
class OfficeCommandLine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { decks = FourByThreeAndWide(); }
    static void TearDownTestSuite() { decks.reset(); }
    // Index 0 is the 4:3 deck and index 1 the wide one, as the "Four by three_" and "Wide_" image
    // names in the tests below bear out.
    static const QString& fourByThree() { return (*decks)[0]; }
    static const QString& wide() { return (*decks)[1]; }

    // The output path ends in a slash, so a file name can be added straight on.
    QString folder() const { return out.path() + QLatin1Char('/'); }

    // Static and inline, so one set of decks serves every test in the suite.
    static inline std::unique_ptr<SuiteDecks> decks;
    QTemporaryDir out;
    ProgramRun program;
};

}  // namespace

// Two readable decks and one path that does not exist, in one job: the readable decks are still
// converted, and the job exits 1 because one file failed.
TEST_F(OfficeCommandLine, WithoutADisplayEachFileGivesItsImagesAndAFailureIsOneLineEachReport) {
    const QString missing = decks->filePath(QStringLiteral("missing.pptx"));
    const Outcome run =
        program.run({fourByThree(), wide(), missing, QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // Three slides from the 4:3 deck and four from the wide deck make the 7 images that the
    // summary counts.
    EXPECT_EQ(written(out.path()),
              (QStringList{"Four by three_Slide1.jpg", "Four by three_Slide2.jpg",
                           "Four by three_Slide3.jpg", "Wide_Slide1.jpg", "Wide_Slide2.jpg",
                           "Wide_Slide3.jpg", "Wide_Slide4.jpg"}));
    // At the default 96 dpi these slides are 960 pixels wide (10 inches): 720 high at 4:3 and 540
    // high at 16:9.
    EXPECT_EQ(sizeOf(folder() + "Four by three_Slide3.jpg"), QSize(960, 720));
    EXPECT_EQ(sizeOf(folder() + "Wide_Slide3.jpg"), QSize(960, 540));
    // Not a terminal: no progress, only the first report of the missing file (open; count and
    // close follow from it), then the summary.
    ASSERT_EQ(run.errorLines.size(), 2) << run.errorLines.join('\n').toStdString();
    // The whole line must match, from the file name at its start to the note of two more reports
    // at its end.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^missing\\.pptx: .*not found.* \\(in Pelmora2021/08/31\\."
                                   "Powerpoint\\.SaveEachSlideAsImage at line 122\\) \\[2 more "
                                   "reports; --verbose shows them\\]$"))
                    .match(run.errorLines[0])
                    .hasMatch())
        << run.errorLines[0].toStdString();
    // All three files are counted, the failed one included, and it is counted again under failed.
    EXPECT_EQ(run.errorLines[1], "slidevane: 3 files, 7 images written, 1 file failed.");
}

// The stored Resolution=300 is ignored. --resolution wins, and without it 96 dpi applies; the
// store ends byte for byte as it was written.
TEST_F(OfficeCommandLine, TheResolutionIsTheArgumentsElse96DpiWhateverIsStored) {
    {
        QFile settings(program.settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // If the stored 300 dpi were used, a 10-inch slide would come out 3000 pixels wide, not
        // the 1500 or 960 expected below.
        settings.write("[Slidevane]\nCombo=1\nResolution=300\n");
    }
    // The store's bytes are taken right after writing, to compare with what is there after both
    // runs.
    const QByteArray stored = [&] {
        QFile f(program.settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // --first keeps only slide 1 of each deck, at 150 dpi.
    Outcome run = program.run({QStringLiteral("--first"), QStringLiteral("--resolution"),
                               QStringLiteral("150"), fourByThree(), wide(),
                               QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    EXPECT_EQ(written(out.path()), (QStringList{"Four by three_Slide1.jpg", "Wide_Slide1.jpg"}));
    // At 150 dpi a 10-inch width is 1500 pixels. The 7.5-inch height of the 4:3 slide gives 1125;
    // the wide slide's 5.625 inches gives 843.75, which comes out as 844.
    EXPECT_EQ(sizeOf(folder() + "Four by three_Slide1.jpg"), QSize(1500, 1125));
    EXPECT_EQ(sizeOf(folder() + "Wide_Slide1.jpg"), QSize(1500, 844));

    // Into a folder that is not there yet: it is made, with its parents.
    const QString made = folder() + QStringLiteral("made/deeper");
    // --second keeps only slide 2, and with no --resolution it is drawn at 96 dpi, not at the
    // stored 300.
    run = program.run(
        {QStringLiteral("--second"), fourByThree(), wide(), QStringLiteral("--output"), made});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    EXPECT_EQ(sizeOf(made + "/Four by three_Slide2.jpg"), QSize(960, 720));
    EXPECT_EQ(sizeOf(made + "/Wide_Slide2.jpg"), QSize(960, 540));
    // When nothing fails, standard error holds the summary alone.
    EXPECT_EQ(run.errorLines, QStringList{"slidevane: 2 files, 2 images written, 0 files failed."});

    // The program only read the store; its bytes still match those taken before the runs.
    QFile after(program.settingsFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), stored);
}

// The portal's thumbnails: a width, or a box, in pixels, whatever the window stored.
TEST_F(OfficeCommandLine, ASizeInPixelsIsTheArgumentsWhateverIsStored) {
    {
        // Neither PixelWidth=500 nor Resolution=300 shows up in any of the expected sizes.
        QFile settings(program.settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Slidevane]\nPixelWidth=500\nResolution=300\n");
    }
    // Each case keeps the aspect ratio. --width 320 gives 320x240 and 320x180. A 240x240 box is
    // limited by the width for both decks, giving 240x180 and 240x135. --height 90 gives 120x90
    // and 160x90.
    const struct {
        QStringList size;
        QSize fourByThree;
        QSize wide;
    } cases[] = {
        {{"--width", "320"}, {320, 240}, {320, 180}},
        {{"--width=240", "--height=240"}, {240, 180}, {240, 135}},
        {{"--height", "90"}, {120, 90}, {160, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.join(' ').toStdString());
        // The folder is removed before each case, so written() sees only this case's images; the
        // program makes the folder again.
        QDir(out.path()).removeRecursively();
        const Outcome run = program.run(
            QStringList{"--first"} + c.size +
            QStringList{"--format", "png", fourByThree(), wide(), "--output", out.path()});
        EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
        EXPECT_EQ(written(out.path()),
                  (QStringList{"Four by three_Slide1.png", "Wide_Slide1.png"}));
        EXPECT_EQ(sizeOf(folder() + "Four by three_Slide1.png"), c.fourByThree);
        EXPECT_EQ(sizeOf(folder() + "Wide_Slide1.png"), c.wide);
    }
}

// A folder given as input is walked: the top-level deck and the one in older/ are both found, and
// notes.txt yields nothing. --joined puts each deck's slides into one image.
TEST_F(OfficeCommandLine, AFolderIsWalkedForItsPresentationsAndEveryLayoutAndSlideWorks) {
    QTemporaryDir tree;
    QDir().mkpath(tree.filePath(QStringLiteral("older")));
    ASSERT_TRUE(QFile::copy(fourByThree(), tree.filePath(QStringLiteral("Four by three.pptx"))));
    ASSERT_TRUE(QFile::copy(wide(), tree.filePath(QStringLiteral("older/Wide.pptx"))));
    // An empty text file. The run still exits 0 and no image is named after it, so it is not taken
    // for a presentation.
    QFile notes(tree.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    // "--output=DIR" is the one-argument form of --output.
    Outcome run = program.run({tree.path(), QStringLiteral("--output=") + out.path(),
                               QStringLiteral("--joined"), QStringLiteral("left-to-right")});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    // Without --keep-folders the output is flat, so the deck from older/ lands straight in the
    // output folder.
    EXPECT_EQ(written(out.path()), (QStringList{"Four by three.jpg", "Wide.jpg"}));
    // Three 960x720 slides side by side make 3 x 960 = 2880 by 720; the wide deck's four 960x540
    // slides make 3840 by 540.
    EXPECT_EQ(sizeOf(folder() + "Four by three.jpg"), QSize(2880, 720));
    EXPECT_EQ(sizeOf(folder() + "Wide.jpg"), QSize(3840, 540));

    // Only the wide deck has a fourth slide, so the 4:3 deck fails and the job exits 1.
    run = program.run({tree.path(), QStringLiteral("--slide"), QStringLiteral("4"),
                       QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.errorLines,
        (QStringList{"Four by three.pptx: no image was written: the presentation has no slide 4.",
                     "slidevane: 2 files, 1 image written, 1 file failed."}));
    // The joined images from the first run are still in the folder, so only these two names are
    // checked, not the full list.
    EXPECT_TRUE(QFile::exists(folder() + "Wide_Slide4.jpg"));
    EXPECT_FALSE(QFile::exists(folder() + "Four by three_Slide4.jpg"));
}

// Uses QProcess directly instead of ProgramRun, so the test has the program's process id and can
// kill its offices while it runs. DISPLAY is kept and only QT_QPA_PLATFORM is removed.
TEST_F(OfficeCommandLine, AnOfficeKilledMidDeckIsOneLineAndTheNextDeckIsSaved) {
    // A 200-slide deck, so that killing after slide 4 leaves most of it unsaved.
    const SuiteDecks many({{QStringLiteral("Long"), manySlidesDeck(200)}});
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(SLIDEVANE_BINARY_DIR "/slidevane"),
                  {many[0], fourByThree(), QStringLiteral("--output"), out.path()});
    ASSERT_TRUE(program.waitForStarted());
    // Once slide 4 is written, every office of the program goes.
    QElapsedTimer waited;
    waited.start();
    // Polls every 2 ms for up to 120000 ms. If the time runs out the kill still goes ahead, and
    // the checks on the images below then fail.
    while (!QFile::exists(folder() + "Long_Slide4.jpg") && waited.elapsed() < 120000)
        QThread::msleep(2);
    // Each process found under the program's id in /proc gets SIGKILL. The program itself must
    // live on, since it has to exit 1 with its own summary.
    for (const qint64 pid : FindProcessesBelow(QStringLiteral("/proc"), program.processId()))
        ::kill(pid, SIGKILL);
    ASSERT_TRUE(program.waitForFinished(300000));
    const QStringList lines =
        QString::fromLocal8Bit(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // 1 is the code for a job in which a file failed.
    EXPECT_EQ(program.exitCode(), 1);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("Long.pptx: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("The rest of \"Long.pptx\" was not saved."))
        << lines[0].toStdString();
    // Unlike the report of the missing file, this line carries no hint about --verbose.
    EXPECT_FALSE(lines[0].contains("--verbose")) << lines[0].toStdString();
    // Both decks are counted. The image count is not fixed, because timing decides how many of
    // Long's slides were saved.
    EXPECT_TRUE(lines[1].startsWith("slidevane: 2 files, ")) << lines[1].toStdString();
    const QStringList images = written(out.path());
    // The deck after the killed one is saved whole.
    EXPECT_TRUE(images.contains("Four by three_Slide3.jpg"));
    EXPECT_TRUE(images.contains("Long_Slide4.jpg"));
    // Fewer than 200 images means the long deck was cut off.
    EXPECT_LT(images.filter("Long_").size(), 200);
}

// Two decks named talk.pptx in different subfolders. Without --keep-folders the second one's
// images would replace the first's, so it is refused; with --keep-folders each deck goes to its
// own subfolder.
TEST_F(OfficeCommandLine, DecksOfOneNameInATreeSaveCompletelyWithKeepFolders) {
    QTemporaryDir tree;
    QDir().mkpath(tree.filePath(QStringLiteral("a")));
    QDir().mkpath(tree.filePath(QStringLiteral("b")));
    ASSERT_TRUE(QFile::copy(fourByThree(), tree.filePath(QStringLiteral("a/talk.pptx"))));
    ASSERT_TRUE(QFile::copy(wide(), tree.filePath(QStringLiteral("b/talk.pptx"))));

    Outcome run = program.run({tree.path(), QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 1);
    // The refusal, the hint about --keep-folders, and the summary, which is not checked here.
    ASSERT_EQ(run.errorLines.size(), 3) << run.errorLines.join('\n').toStdString();
    // The deck in a/ is saved and the one in b/ is refused, as the 4:3 image size below confirms.
    EXPECT_TRUE(run.errorLines[0].startsWith(
        "talk.pptx: Nothing was saved for \"" + tree.filePath("b/talk.pptx") +
        "\": its images would replace those of \"" + tree.filePath("a/talk.pptx") + "\""));
    EXPECT_EQ(run.errorLines[1],
              "slidevane: Use --keep-folders to save files of the same name "
              "from different folders.");
    EXPECT_EQ(written(out.path()),
              (QStringList{"talk_Slide1.jpg", "talk_Slide2.jpg", "talk_Slide3.jpg"}));
    EXPECT_EQ(sizeOf(folder() + "talk_Slide1.jpg"), QSize(960, 720));  // the 4:3 deck's

    // The folder is emptied and made again, so the second run's counts are its own.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    run = program.run(
        {tree.path(), QStringLiteral("--keep-folders"), QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    // The output mirrors the tree: a/ holds the 4:3 deck's three images and b/ the wide deck's
    // four.
    EXPECT_EQ(written(out.filePath("a")).size(), 3);
    EXPECT_EQ(written(out.filePath("b")).size(), 4);
    EXPECT_EQ(sizeOf(folder() + "b/talk_Slide1.jpg"), QSize(960, 540));
}

// The same tree is run as shard 0/2 and shard 1/2 into separate folders: each deck goes to exactly
// one shard, and together the shards hold every slide.
TEST_F(OfficeCommandLine, TwoShardsOverATreeSaveEachDeckOnce) {
    QTemporaryDir tree;
    for (const char* sub : {"a", "b", "b/c"}) QDir().mkpath(tree.filePath(sub));
    const struct {
        const char* name;
        // A reference to the fixture's static deck paths, which stay valid for the whole test.
        const QString& source;
    } placed[] = {{"a/talk.pptx", fourByThree()},
                  {"b/talk.pptx", wide()},
                  {"b/c/wide.pptx", wide()},
                  {"first.pptx", fourByThree()},
                  {"second.pptx", wide()}};
    for (const auto& deck : placed)
        ASSERT_TRUE(QFile::copy(deck.source, tree.filePath(QString::fromLatin1(deck.name))));

    QStringList saved;
    const struct {
        const char* shard;
        int files;
    } shards[] = {{"0/2", 3}, {"1/2", 2}};
    for (const auto& shard : shards) {
        SCOPED_TRACE(shard.shard);
        QTemporaryDir shardOut;
        const Outcome run = program.run(
            {QStringLiteral("--shard"), QString::fromLatin1(shard.shard), tree.path(),
             QStringLiteral("--keep-folders"), QStringLiteral("--output"), shardOut.path()});
        EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
        // Paths relative to shardOut, including subfolders, as the "a/..." names in the expected
        // list show.
        const QStringList images = FilesBelow(shardOut.path());
        // The summary counts this share alone.
        EXPECT_EQ(run.errorLines,
                  QStringList{QStringLiteral("slidevane: %1 files, %2 images written, 0 files "
                                             "failed.")
                                  .arg(shard.files)
                                  .arg(images.size())});
        // Gathered across both shards; a deck saved twice would show up twice in the sorted list
        // and fail the comparison.
        saved << images;
    }
    // Together every slide of the five decks, none twice.
    saved.sort();
    EXPECT_EQ(saved,
              (QStringList{"a/talk_Slide1.jpg", "a/talk_Slide2.jpg", "a/talk_Slide3.jpg",
                           "b/c/wide_Slide1.jpg", "b/c/wide_Slide2.jpg", "b/c/wide_Slide3.jpg",
                           "b/c/wide_Slide4.jpg", "b/talk_Slide1.jpg", "b/talk_Slide2.jpg",
                           "b/talk_Slide3.jpg", "b/talk_Slide4.jpg", "first_Slide1.jpg",
                           "first_Slide2.jpg", "first_Slide3.jpg", "second_Slide1.jpg",
                           "second_Slide2.jpg", "second_Slide3.jpg", "second_Slide4.jpg"}));
}

// A deck whose file name holds byte 0xE9, which is not valid UTF-8. Its images must be written
// under the same bytes, and a missing file of such a name is reported with U+FFFD.
TEST_F(OfficeCommandLine, AFileNameThatIsNotUtf8IsSavedUnderTheSameBytes) {
    QTemporaryDir tree;
    // Built as bytes rather than QString, so the byte reaches the file system unchanged.
    const QByteArray deck = QFile::encodeName(tree.path()) + "/caf\xe9 talk.pptx";
    ASSERT_TRUE(QFile::copy(fourByThree(), tree.filePath("plain.pptx")));
    // Copied under a plain name first, then renamed to the raw bytes with rename(2), since
    // QFile::copy takes a QString.
    ASSERT_EQ(
        ::rename(QFile::encodeName(tree.filePath("plain.pptx")).constData(), deck.constData()), 0);
    // Passes the arguments as raw bytes and returns the exit status and what the program wrote.
    const auto [status, said] =
        RunProgramWithBytes({deck, "--first", "--output", QFile::encodeName(out.path())});
    EXPECT_EQ(status, 0) << said.constData();
    const QByteArray image = QFile::encodeName(out.path()) + "/caf\xe9 talk_Slide1.jpg";
    // stat on the raw byte path returns 0 only if the image exists under exactly those bytes.
    struct stat info {};
    EXPECT_EQ(::stat(image.constData(), &info), 0) << said.constData();

    // A missing one is named in the report with the byte shown as U+FFFD.
    const auto [missingStatus, missingSaid] =
        RunProgramWithBytes({QFile::encodeName(tree.path()) + "/gone\xe9.pptx", "--output",
                             QFile::encodeName(out.path())});
    EXPECT_EQ(missingStatus, 1);
    // "\xef\xbf\xbd" is U+FFFD encoded in UTF-8.
    EXPECT_TRUE(
        QString::fromUtf8(missingSaid).startsWith(QString::fromUtf8("gone\xef\xbf\xbd.pptx: ")))
        << missingSaid.constData();
    // The temporary folders cannot remove names that are not UTF-8.
    ::unlink(deck.constData());
    ::unlink(image.constData());
}

// Five folder names with ?, a newline, a leading dash, brackets and a star, and a tab with DEL.
// Each folder holds q.pptx, and the output must hold a folder of the same name.
TEST_F(OfficeCommandLine, FoldersWhoseNamesHoldPatternAndControlCharactersAreSaved) {
    // Every one of them is a name the system allows; none is a pattern.
    QTemporaryDir tree;
    // Only the tree's path is passed on the command line, so "-dash" is never seen as an option.
    const char* names[] = {"Why?", "new\nline", "-dash", "[x]*", "tab\tand del\x7f"};
    for (const char* name : names) {
        const QString folder = tree.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(fourByThree(), folder + QStringLiteral("/q.pptx")));
    }
    const Outcome run =
        program.run({tree.path(), QStringLiteral("--first"), QStringLiteral("--keep-folders"),
                     QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    // All five decks are found, and each gives one image.
    EXPECT_EQ(run.errorLines, QStringList{"slidevane: 5 files, 5 images written, 0 files failed."});
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sizeOf(folder() + QString::fromUtf8(name) + "/q_Slide1.jpg"), QSize(960, 720));
    }
}
