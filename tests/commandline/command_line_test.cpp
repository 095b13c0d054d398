// The command line: what the arguments ask for, and the job it runs on the scriptable
// application.
#include "commandline/command_line.h"
#include "commandline/command_line_job.h"
#include "commandline/console_prompts.h"
#include "commandline/job_manifest.h"
#include "commandline/terminal_status.h"
#include "common/json_path.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/image_resolution.h"
#include "export/job_counts.h"
#include "filelist/add_folder.h"
#include "platform/file_system.h"
#include "platform/office/refused_deck.h"
#include "platform/private_folder.h"
#include "support/as_ordinary_user.h"
#include "support/encrypted_deck.h"
#include "support/fakes.h"
#include "support/files_below.h"
#include "support/small_disk.h"
#include "support/terminal_screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

using Action = CommandLine::Action;

// Splits on single spaces and drops empty pieces, so an argument that holds a space or tab cannot
// be written this way. Tests that need one pass a QStringList or append paths to the result.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

// Each row parses one argument string and compares the fields its action carries. A row's slide
// and layout count only for the save options that use them.
TEST(CommandLineArguments, WhatTheyAskFor) {
    const struct {
        const char* arguments;
        Action action;
        SaveOption save;
        qint16 slide;
        qint16 layout;
        int resolution;  // 0: none given
        const char* extension;
        QStringList inputs;
        const char* output;
    } cases[] = {
        {"a.pptx --output out",
         Action::Run,
         SaveOption::EachSlide,
         0,
         1,
         0,
         "ppt*",
         {"a.pptx"},
         "out"},
        {"--output out a.pptx b.ppt dir",
         Action::Run,
         SaveOption::EachSlide,
         0,
         1,
         0,
         "ppt*",
         {"a.pptx", "b.ppt", "dir"},
         "out"},
        {"--each a --output=out",
         Action::Run,
         SaveOption::EachSlide,
         0,
         1,
         0,
         "ppt*",
         {"a"},
         "out"},
        {"a --first --output o", Action::Run, SaveOption::FirstSlide, 0, 1, 0, "ppt*", {"a"}, "o"},
        {"a --second --output o",
         Action::Run,
         SaveOption::SecondSlide,
         0,
         1,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --slide 7 --output o", Action::Run, SaveOption::XSlide, 7, 1, 0, "ppt*", {"a"}, "o"},
        {"a --slide=32767 --output o",
         Action::Run,
         SaveOption::XSlide,
         32767,
         1,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --joined top-to-bottom --output o",
         Action::Run,
         SaveOption::AllSlidesAsOne,
         0,
         1,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --joined left-to-right --output o",
         Action::Run,
         SaveOption::AllSlidesAsOne,
         0,
         2,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --resolution 300 --output o",
         Action::Run,
         SaveOption::EachSlide,
         0,
         1,
         300,
         "ppt*",
         {"a"},
         "o"},
        {"a --extension odp --output o",
         Action::Run,
         SaveOption::EachSlide,
         0,
         1,
         0,
         "odp",
         {"a"},
         "o"},
        {"--output o -- --first -x.pptx",
         Action::Run,
         SaveOption::EachSlide,
         0,
         1,
         0,
         "ppt*",
         {"--first", "-x.pptx"},
         "o"},
        {"--first --first a --output o",
         Action::Run,
         SaveOption::FirstSlide,
         0,
         1,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --output o --help", Action::Help, SaveOption::EachSlide, 0, 1, 0, "ppt*", {"a"}, ""},
        {"--version", Action::Version, SaveOption::EachSlide, 0, 1, 0, "ppt*", {}, ""},
    };
    // SCOPED_TRACE puts the argument string into every failure message, so a failing row can be
    // told from the others in the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        ASSERT_EQ(line.action, c.action) << line.problem.toStdString();
        // Help and Version carry no job worth checking, so only the action is compared. The row
        // with --help shows that --help wins even on an otherwise complete run line.
        if (c.action != Action::Run) continue;
        EXPECT_EQ(line.job.save, c.save);
        // The slide is compared only for XSlide and the layout only for AllSlidesAsOne. Other
        // options leave those fields at values this table does not pin.
        if (c.save == SaveOption::XSlide) {
            EXPECT_EQ(line.job.slide, c.slide);
        }
        // top-to-bottom parses to layout 1 and left-to-right to 2, as the two --joined rows show.
        if (c.save == SaveOption::AllSlidesAsOne) {
            EXPECT_EQ(line.job.imageLayout, c.layout);
        }
        // A row's resolution of 0 means none was given, and that must parse to 96 dpi. So "a
        // --output o" is compared against AtResolution(96).
        EXPECT_EQ(line.job.format.slideSize(),
                  SlideSize::AtResolution(c.resolution ? c.resolution : 96));
        // Without --extension the pattern is "ppt*"; with --extension odp it is the bare "odp",
        // with no star added.
        EXPECT_EQ(line.job.extension, QString::fromLatin1(c.extension));
        EXPECT_EQ(line.job.inputs, c.inputs);
        EXPECT_EQ(line.job.outputFolder, QString::fromLatin1(c.output));
    }
}

// 0 leaves the count to the job, which takes it from the machine. An explicit --offices sets it,
// given before or after the other options.
TEST(CommandLineArguments, TheOfficeCountIsTheMachinesUnlessGiven) {
    EXPECT_EQ(ParseCommandLine({"a", "--output", "o"}).job.offices, 0);
    EXPECT_EQ(ParseCommandLine({"a", "--output", "o", "--offices", "3"}).job.offices, 3);
    EXPECT_EQ(ParseCommandLine({"a", "--offices=1", "--output", "o"}).job.offices, 1);
}

// Every row must be refused as UsageError with exactly its problem text. Ranges show at their
// edges: --slide accepts 1 to 32767, so 0 and 40000 fail. --resolution accepts 72 to 600, so 71
// and 1200 fail. The shard number 9223372036854775808 is one more than the largest qint64, so it
// gets the overflow wording instead of the K/N wording.
TEST(CommandLineArguments, UsageErrorsNameTheProblem) {
    const struct {
        const char* arguments;
        const char* problem;
    } cases[] = {
        {"a.pptx", "the output folder is missing (--output DIR)."},
        {"--output o", "no presentation file or folder was given."},
        {"a --output", "--output needs a value."},
        {"a --output o --frist", "unknown option --frist."},
        {"a --output o --progress xml", "--progress needs json or none, not \"xml\"."},
        {"a --output o --progress", "--progress needs a value."},
        {"a --output o --skip-existing=yes", "--skip-existing takes no value."},
        {"a --output o -x", "unknown option -x."},
        {"a --output o --first --second", "--first and --second cannot be used together."},
        {"a --output o --slide 3 --joined top-to-bottom",
         "--slide and --joined cannot be used together."},
        {"a --output o --each --slide 2", "--each and --slide cannot be used together."},
        {"a --output o --slide 0", "--slide needs a slide number from 1 to 32767, not \"0\"."},
        {"a --output o --slide 40000",
         "--slide needs a slide number from 1 to 32767, not \"40000\"."},
        {"a --output o --slide two", "--slide needs a slide number from 1 to 32767, not \"two\"."},
        {"a --output o --joined sideways",
         "--joined needs top-to-bottom or left-to-right, not \"sideways\"."},
        {"a --output o --resolution 1200",
         "--resolution needs a whole number of dots per inch from 72 to 600, not \"1200\"."},
        {"a --output o --resolution 71",
         "--resolution needs a whole number of dots per inch from 72 to 600, not \"71\"."},
        {"a --output o --width 0",
         "--width needs a whole number of pixels from 1 to 65500, not \"0\"."},
        {"a --output o --height=65501",
         "--height needs a whole number of pixels from 1 to 65500, not \"65501\"."},
        {"a --output o --width -5",
         "--width needs a whole number of pixels from 1 to 65500, not \"-5\"."},
        {"a --output o --width +5",
         "--width needs a whole number of pixels from 1 to 65500, not \"+5\"."},
        {"a --output o --width 3.5",
         "--width needs a whole number of pixels from 1 to 65500, not \"3.5\"."},
        {"a --output o --width 320px",
         "--width needs a whole number of pixels from 1 to 65500, not \"320px\"."},
        {"a --output o --width=",
         "--width needs a whole number of pixels from 1 to 65500, not \"\"."},
        {"a --output o --height 99999999999",
         "--height needs a whole number of pixels from 1 to 65500, not \"99999999999\"."},
        {"a --output o --width 320 --height x",
         "--height needs a whole number of pixels from 1 to 65500, not \"x\"."},
        {"a --output o --format png --width 70000",
         "--width needs a whole number of pixels from 1 to 65500, not \"70000\"."},
        {"a --output o --width", "--width needs a value."},
        {"a --output o --resolution 150 --width 320",
         "--resolution and --width cannot be used together."},
        {"a --output o --height 240 --resolution=150",
         "--height and --resolution cannot be used together."},
        {"a --output o --width 320 --height 240 --resolution 150",
         "--width and --resolution cannot be used together."},
        {"a --output o --offices 0",
         "--offices needs a number of offices from 1 to 32, not \"0\"."},
        {"a --output o --offices=many",
         "--offices needs a number of offices from 1 to 32, not \"many\"."},
        {"a --output o --first=yes", "--first takes no value."},
        {"a --output o --hidden no", "--hidden needs include or skip, not \"no\"."},
        {"a --output o --hidden", "--hidden needs a value."},
        {"a --output o --manifest=", "--manifest needs a file."},
        {"a --output o --extension=", "--extension needs an extension."},
        {"a --output o --shard 3/3",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not \"3/3\"."},
        {"a --output o --shard=0/0",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not \"0/0\"."},
        {"a --output o --shard 1",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not \"1\"."},
        {"a --output o --shard x/2",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not \"x/2\"."},
        {"a --output o --shard -1/2",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not \"-1/2\"."},
        {"a --output o --shard +1/2",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not \"+1/2\"."},
        {"a --output o --shard 1/2/3",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not "
         "\"1/2/3\"."},
        {"a --output o --shard /2",
         "--shard needs K/N, two whole numbers with 0 <= K < N (e.g. 0/4 to 3/4), not \"/2\"."},
        {"a --output o --shard 1/9223372036854775808",
         "--shard takes numbers up to 9223372036854775807, not \"1/9223372036854775808\"."},
        {"a --output o --shard 99999999999999999999/3",
         "--shard takes numbers up to 9223372036854775807, not \"99999999999999999999/3\"."},
        {"a --output o --shard", "--shard needs a value."},
        {"a --output o --files-from=", "--files-from needs a file, or - for standard input."},
        {"--output o --files-from - --files-from=-", "--files-from - can be given only once."},
        {"a --output o --format gif", "--format needs jpeg|png, not \"gif\"."},
        {"a --output o --format=", "--format needs jpeg|png, not \"\"."},
        {"a --output o --format", "--format needs a value."},
        {"a --output o --quality 0", "--quality needs a whole number from 1 to 100, not \"0\"."},
        {"a --output o --quality=101",
         "--quality needs a whole number from 1 to 100, not \"101\"."},
        {"a --output o --quality best",
         "--quality needs a whole number from 1 to 100, not \"best\"."},
        {"a --output o --format png --quality 90",
         "--quality applies to JPEG only; PNG is lossless."},
        {"a --output o --quality 90 --format=png",
         "--quality applies to JPEG only; PNG is lossless."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        EXPECT_EQ(line.action, Action::UsageError);
        EXPECT_EQ(line.problem, QString::fromUtf8(c.problem));
    }
    // The usage text opens with the synopsis line, which a script can rely on.
    EXPECT_TRUE(CommandLineUsage().startsWith(
        QStringLiteral("Usage: slidevane [options] FILE_OR_FOLDER... --output DIR\n")));
}

// JPEG at quality 100 is the default. --format is matched without case, so JPG means jpeg. png
// needs no --quality, and any --quality with png is refused by the previous test.
TEST(CommandLineArguments, TheImageFormatAndQuality) {
    const struct {
        const char* arguments;
        ImageFormat format;
    } cases[] = {
        {"a --output o", ImageFormat(ImageKind::Jpeg, 100)},
        {"a --output o --format jpeg", ImageFormat(ImageKind::Jpeg, 100)},
        {"a --output o --format=JPG --quality 75", ImageFormat(ImageKind::Jpeg, 75)},
        {"a --output o --quality=1", ImageFormat(ImageKind::Jpeg, 1)},
        {"a --output o --format png", ImageFormat(ImageKind::Png)},
        {"--format=png a --output o --first", ImageFormat(ImageKind::Png)},
    };
    // Every row must parse to Run; on failure the parser's problem text is streamed into the
    // message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        ASSERT_EQ(line.action, Action::Run) << line.problem.toStdString();
        EXPECT_EQ(line.job.format, c.format);
    }
}

// Resolution and pixel sizes exclude each other, and within each the last value wins: 300 then 150
// gives 150, and --width 10 then 20 gives 20. A side not given is 0 and is left for the job to
// derive.
TEST(CommandLineArguments, ASizeInPixelsInsteadOfAResolution) {
    const struct {
        const char* arguments;
        SlideSize size;
    } cases[] = {
        {"a --output o", SlideSize::AtResolution(96)},
        {"a --output o --resolution 300", SlideSize::AtResolution(300)},
        {"a --output o --resolution 300 --resolution 150", SlideSize::AtResolution(150)},
        {"a --output o --width 320", SlideSize::InPixels(320, 0)},
        {"a --output o --height=240", SlideSize::InPixels(0, 240)},
        {"a --width 1280 --output o --height 720", SlideSize::InPixels(1280, 720)},
        {"a --output o --width 1 --height 65500", SlideSize::InPixels(1, 65500)},
        {"a --output o --width 10 --width 20", SlideSize::InPixels(20, 0)},
        {"--first --width 320 --format png a --output o", SlideSize::InPixels(320, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        ASSERT_EQ(line.action, Action::Run) << line.problem.toStdString();
        EXPECT_EQ(line.job.format.slideSize(), c.size);
    }
    // Passed as a list, because words() would split the value. Whitespace around a number is
    // tolerated, so " 640\t" reads as 640.
    EXPECT_EQ(ParseCommandLine({"a", "--output", "o", "--width", " 640\t"}).job.format.slideSize(),
              SlideSize::InPixels(640, 0));
}

// By default nothing is skipped and progress goes to the terminal line. --progress takes json or
// none, in either the spaced or the = form.
TEST(CommandLineArguments, ResumeAndProgress) {
    const struct {
        const char* arguments;
        bool skipExisting;
        ProgressOutput progress;
    } cases[] = {
        {"a --output o", false, ProgressOutput::Terminal},
        {"a --output o --skip-existing", true, ProgressOutput::Terminal},
        {"--progress json a --output o", false, ProgressOutput::Json},
        {"a --output o --progress=none --skip-existing", true, ProgressOutput::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        ASSERT_EQ(line.action, Action::Run) << line.problem.toStdString();
        EXPECT_EQ(line.job.skipExisting, c.skipExisting);
        EXPECT_EQ(line.job.progress, c.progress);
    }
}

// Without --shard the job is shard 0 of 1, the whole list. A later --shard replaces an earlier
// one: 9/10 then 0/2 gives 0/2. After "--", every word is an input, even "--files-from".
TEST(CommandLineArguments, ShardsAndFileLists) {
    const struct {
        const char* arguments;
        qint64 index;
        qint64 count;
        QStringList inputs;
        QStringList fileLists;
    } cases[] = {
        {"a --output o", 0, 1, {"a"}, {}},
        // As far as the numbers go: qint64.
        {"a --shard 1/99999999999 --output o", 1, 99999999999, {"a"}, {}},
        {"a --shard 9223372036854775806/9223372036854775807 --output o",
         9223372036854775806,
         9223372036854775807,
         {"a"},
         {}},
        {"a --shard 2/3 --output o", 2, 3, {"a"}, {}},
        {"--shard=0/1 a --output o", 0, 1, {"a"}, {}},
        {"a --shard 9/10 --shard 0/2 --output o", 0, 2, {"a"}, {}},
        {"--files-from list --output o", 0, 1, {}, {"list"}},
        {"--files-from=- a --files-from -b --output o", 0, 1, {"a"}, {"-", "-b"}},
        {"--output o -- --files-from x", 0, 1, {"--files-from", "x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        ASSERT_EQ(line.action, Action::Run) << line.problem.toStdString();
        EXPECT_EQ(line.job.shard.index, c.index);
        EXPECT_EQ(line.job.shard.count, c.count);
        EXPECT_EQ(line.job.inputs, c.inputs);
        EXPECT_EQ(line.job.fileLists, c.fileLists);
    }
}

// Each report becomes one line: the current file's name, then the text with its CR LF joined by a
// space ("Cannot open.\r\nNo." becomes "Cannot open. No."), then the procedure's tag and the
// number given to run, 122. With no current file, the line takes the program's prefix instead.
TEST(ConsoleReports, EachReportIsOneLineWithItsFileTagAndLine) {
    QStringList lines;
    ConsolePrompts prompts([&](const QString& line) { lines << line; });
    Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
    prompts.setCurrentFile(QStringLiteral("Intro.pptx"));
    p.run(122, [] { throw Failure(fail::AutomationError, QStringLiteral("Cannot open.\r\nNo.")); });
    prompts.setCurrentFile(QString());
    prompts.message(QStringLiteral("No files added."));
    EXPECT_EQ(lines, (QStringList{"Intro.pptx: Cannot open. No. (in "
                                  "Pelmora2021/08/31.Powerpoint.SaveEachSlideAsImage at line 122)",
                                  "slidevane: No files added."}));
    // Only the failure counts as a report; the plain message does not.
    EXPECT_EQ(prompts.reports(), 1);
    // A console job never asks: input gives no value without waiting for an answer.
    EXPECT_EQ(prompts.input(QStringLiteral("Enter X: "), QString(), QString()), std::nullopt);
}

namespace {

// The job on the scriptable application, writing into a fresh output folder.
class CommandLineJobTest : public ::testing::Test {
  protected:
    // Makes an empty file at name below the decks folder and registers a fake deck of the given
    // slide count, 64 by 48 pixels, with no failure. Returns the full path, which is also the key
    // the fake engine looks the deck up by.
    QString deck(const QString& name, int slides) {
        const QString path = decks.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Written an hour ago: file times tick in steps of milliseconds, and an image written
        // in the same step as its deck is not newer than it. (A name QFile cannot make is
        // made by its test.)
        const timespec hourAgo{std::time(nullptr) - 3600, 0};
        // Both the access time and the modification time are set, since utimensat takes the two as
        // a pair.
        const timespec times[2] = {hourAgo, hourAgo};
        ::utimensat(AT_FDCWD, PathBytes(path).constData(), times, 0);
        // The fake engine answers by path. The empty file on disk is what folder walks and
        // file-time checks find.
        engine.decks[path] = FakeDeck{slides, QSize(64, 48), std::nullopt};
        return path;
    }
    // The files are appended after the split, so paths with spaces reach the parser as single
    // arguments. The parse must give Run, and the job's exit status is returned.
    int run(const char* arguments, const QStringList& files) {
        CommandLine line = ParseCommandLine(words(arguments) << files);
        EXPECT_EQ(line.action, Action::Run) << line.problem.toStdString();
        // The job gets the engine, clipboard, prompts, file system and event loop, then a line
        // writer routed through say, the terminal if any, and a reader that hands out
        // standardInput as it stands when the job reads it.
        return RunCommandLineJob({{engine, clipboard, prompts, fs, events},
                                  prompts,
                                  [this](const QString& l) { say(l); },
                                  terminal,
                                  [this] { return standardInput; }},
                                 line.job);
    }
    // A line on standard error; on a terminal, past its progress line.
    void say(const QString& line) {
        // lines records every line whether or not a terminal is set, so expectations about the
        // lines do not depend on it.
        if (terminal) terminal->writeLine(line);
        lines << line;
    }
    // Lists only the files directly in the output folder, hidden ones included, sorted by name.
    // Images in sub-folders made by --keep-folders are not seen here; FilesBelow is used for
    // those.
    QStringList written() const {
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The = form keeps the path, spaces and all, as one argument.
    QString outArgument() const { return QStringLiteral("--output=") + out.path(); }

    QTemporaryDir decks;
    QTemporaryDir out;
    MemoryClipboard clipboard;
    // Built on clipboard, which is declared first so that it already exists when the engine is
    // constructed.
    FakeEngine engine{clipboard};
    QStringList lines;
    // Report lines from the prompts go through say, like the job's own lines, so both end up in
    // lines in the order they were written.
    ConsolePrompts prompts{[this](const QString& l) { say(l); }};
    ScriptedFileSystem fs;
    FakeEventLoop events;
    TerminalStatus* terminal = nullptr;       // none: standard error is not a terminal
    std::optional<QByteArray> standardInput;  // none: it cannot be read
};

}  // namespace

// Exit status 1 when any file failed, else 0. A name keeps its inner dots: "Talk.v2.pptx" loses
// only ".pptx", giving "Talk.v2_Slide1.jpg". The one-slide deck fails for --second and --slide 3
// but not for --first.
TEST_F(CommandLineJobTest, OutputNamesAndExitStatusPerSaveOption) {
    const struct {
        const char* option;
        int status;
        QStringList written;
        QStringList lines;
    } cases[] = {
        {"--each",
         0,
         {"Talk.v2_Slide1.jpg", "Talk.v2_Slide2.jpg", "Talk.v2_Slide3.jpg", "one_Slide1.jpg"},
         {"slidevane: 2 files, 4 images written, 0 files failed."}},
        {"--first",
         0,
         {"Talk.v2_Slide1.jpg", "one_Slide1.jpg"},
         {"slidevane: 2 files, 2 images written, 0 files failed."}},
        {"--second",
         1,
         {"Talk.v2_Slide2.jpg"},
         {"one.pptx: no image was written: the presentation has no slide 2.",
          "slidevane: 2 files, 1 image written, 1 file failed."}},
        {"--slide 3",
         1,
         {"Talk.v2_Slide3.jpg"},
         {"one.pptx: no image was written: the presentation has no slide 3.",
          "slidevane: 2 files, 1 image written, 1 file failed."}},
        {"--joined top-to-bottom",
         0,
         {"Talk.v2.jpg", "one.jpg"},
         {"slidevane: 2 files, 2 images written, 0 files failed."}},
    };
    const QString talk = deck(QStringLiteral("Talk.v2.pptx"), 3);
    const QString one = deck(QStringLiteral("one.pptx"), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // A fresh output folder for each case, so written() sees only this case's images.
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        lines.clear();
        EXPECT_EQ(run(c.option, {outArgument(), talk, one}), c.status);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(lines, c.lines);
    }
    // The last case, --joined, leaves the three 48-pixel slides stacked with a 3-pixel strip
    // below: 3 * 48 + 3 = 147 high and 64 wide.
    EXPECT_EQ(QImage(out.filePath("Talk.v2.jpg")).size(), QSize(64, 3 * 48 + 3));
}

// Every save option in every format: the names take the format's extension, the files are of
// that kind, and two decks of one base name collide by those names.
TEST_F(CommandLineJobTest, EverySaveOptionInEveryFormat) {
    // Taken as a file argument, the odp deck is processed despite the default ppt* pattern. Its
    // stem Talk.v2 matches the pptx deck's, so it collides with it.
    const QString talk = deck(QStringLiteral("Talk.v2.pptx"), 3);
    const QString again = deck(QStringLiteral("Talk.v2.odp"), 2);
    const QString one = deck(QStringLiteral("one.pptx"), 1);
    const struct {
        const char* option;
        QStringList stems;  // the names without their extension
    } options[] = {
        {"--each", {"Talk.v2_Slide1", "Talk.v2_Slide2", "Talk.v2_Slide3", "one_Slide1"}},
        {"--first", {"Talk.v2_Slide1", "one_Slide1"}},
        {"--second", {"Talk.v2_Slide2"}},
        {"--slide 2", {"Talk.v2_Slide2"}},
        {"--joined left-to-right", {"Talk.v2", "one"}},
    };
    const struct {
        const char* arguments;
        const char* extension;
        const char* kind;
    } formats[] = {
        {"", ".jpg", "jpeg"},
        {"--format png", ".png", "png"},
        {"--format jpeg --quality 60", ".jpg", "jpeg"},
    };
    // Every format is crossed with every option, 3 times 5 runs, each in a fresh output folder.
    for (const auto& f : formats) {
        for (const auto& o : options) {
            SCOPED_TRACE(std::string(f.arguments) + " " + o.option);
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());
            lines.clear();
            // Option first, then the format's arguments. The empty default format leaves a
            // trailing space, which words() drops.
            const QByteArray arguments = QByteArray(o.option) + " " + f.arguments;
            // The exit status is not checked, because the colliding deck and the one-slide deck
            // give different statuses under different options.
            run(arguments.constData(), {outArgument(), talk, again, one});
            QStringList expected;
            for (const QString& stem : o.stems) expected << stem + QLatin1String(f.extension);
            EXPECT_EQ(written(), expected);
            for (const QString& name : written()) {
                QImageReader reader(out.filePath(name));
                EXPECT_EQ(reader.format(), QByteArray(f.kind)) << name.toStdString();
                // The fake draws each slide in one colour; PNG keeps it exactly.
                const QImage image = reader.read();
                // "Talk.v2_Slide2.png" gives "2.png" after "_Slide", then "2" before the dot, so k
                // is 2. A joined name has no "_Slide", so k is 0 and the colour check is skipped.
                const int k = name.section(QStringLiteral("_Slide"), 1).section('.', 0, 0).toInt();
                // Only PNG, since JPEG is lossy and would shift the slide's colour.
                if (QByteArray(f.kind) == "png" && k > 0) {
                    EXPECT_EQ(image.pixel(5, 5), FakeSlideColour(k).rgb()) << name.toStdString();
                }
            }
            // The second deck of the base name is said once, naming the images' owner.
            ASSERT_FALSE(lines.isEmpty());
            // The collision report is the first line, ahead of any other report and of the
            // summary.
            EXPECT_TRUE(lines.first().contains(QStringLiteral("its images would replace those of")))
                << lines.join('\n').toStdString();
        }
    }
}

// Two failures and one good deck: the job goes on past both, saves the good one and exits 1.
TEST_F(CommandLineJobTest, FailuresAreReportedOneLineEachAndTheJobGoesOn) {
    const QString good = deck(QStringLiteral("good.pptx"), 1);
    const QString missing = decks.filePath(QStringLiteral("missing.pptx"));
    // Registered with a failure text but never written to disk. The engine still knows it by path,
    // so its report is that text rather than a missing-file one.
    engine.decks[decks.filePath(QStringLiteral("broken.pptx"))] =
        FakeDeck{1, QSize(64, 48), QStringLiteral("the file is damaged")};
    // By default one line for each file that failed, with its first cause; open, count and
    // close fail for both.
    EXPECT_EQ(run("", {outArgument(), missing, decks.filePath("broken.pptx"), good}), 1);
    EXPECT_EQ(written(), QStringList{"good_Slide1.jpg"});
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("missing.pptx: Cannot open ") + missing +
                               " (in Pelmora2021/08/31.Powerpoint.SaveEachSlideAsImage at line "
                               "122) [2 more reports; --verbose shows them]",
                           "broken.pptx: the file is damaged (in Pelmora2021/08/31.Powerpoint."
                           "SaveEachSlideAsImage at line 122) [2 more reports; --verbose shows "
                           "them]",
                           "slidevane: 3 files, 1 image written, 2 files failed."}));

    // Every report with --verbose.
    lines.clear();
    // Seven lines: three reports for each failing file (open, count, close) and the summary.
    EXPECT_EQ(run("--verbose", {outArgument(), missing, decks.filePath("broken.pptx"), good}), 1);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("missing.pptx: Cannot open ") + missing +
                            QStringLiteral(" (in Pelmora2021/08/31.Powerpoint."
                                           "SaveEachSlideAsImage at line 122)"));
    EXPECT_EQ(lines[3], QStringLiteral("broken.pptx: the file is damaged (in Pelmora2021/08/31."
                                       "Powerpoint.SaveEachSlideAsImage at line 122)"));
    EXPECT_EQ(lines[6], "slidevane: 3 files, 1 image written, 2 files failed.");
    // Reports are one line each, so no carriage return from an engine message survives.
    for (const QString& line : lines) EXPECT_FALSE(line.contains(QLatin1Char('\r')));
}

TEST_F(CommandLineJobTest, FoldersAreWalkedWithTheImportsRulesAndTheExtension) {
    QDir(decks.path()).mkpath(QStringLiteral("sub/deeper"));
    const QString a = deck(QStringLiteral("a.pptx"), 1);
    const QString b = deck(QStringLiteral("sub/b.ppt"), 1);
    const QString c = deck(QStringLiteral("sub/deeper/c.odp"), 1);
    deck(QStringLiteral("~$a.pptx"), 1);  // the office's lock file
    deck(QStringLiteral("notes.txt"), 1);
    const struct {
        const char* extension;
        QStringList written;
    } cases[] = {
        {"", {"a_Slide1.jpg", "b_Slide1.jpg"}},
        {"--extension odp", {"c_Slide1.jpg"}},
        {"--extension pp?", {"b_Slide1.jpg"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.extension);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        lines.clear();
        EXPECT_EQ(run(cs.extension, {outArgument(), decks.path()}), 0);
        EXPECT_EQ(written(), cs.written);
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith("slidevane: ")) << lines[0].toStdString();
    }
    // The paths are kept only so the decks are named where they are made; the assertions use the
    // image names.
    Q_UNUSED(a);
    Q_UNUSED(b);
    Q_UNUSED(c);
}

// A folder with no matching file gives exit 1 and a single line naming the pattern used. The
// suggested other extension is odp, unless odp is the one given, when it suggests pptx.
TEST_F(CommandLineJobTest, AFolderWithoutPresentationsIsNoFilesAddedWithTheExtensionUsed) {
    QTemporaryDir folder;
    // The temporary QFile is opened and closed within the statement, leaving an empty file behind.
    QFile(folder.filePath(QStringLiteral("talk.key"))).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkpath(QStringLiteral("sub"));
    QFile(folder.filePath(QStringLiteral("sub/notes.txt"))).open(QIODevice::WriteOnly);
    const struct {
        const char* option;
        const char* line;
    } cases[] = {
        {"",
         "slidevane: No files added: no file in the folders given matches \"*.ppt*\"; use "
         "--extension to take others, e.g. --extension odp."},
        {"--extension pdf",
         "slidevane: No files added: no file in the folders given matches \"*.pdf\"; use "
         "--extension to take others, e.g. --extension odp."},
        {"--extension odp --first",
         "slidevane: No files added: no file in the folders given matches \"*.odp\"; use "
         "--extension to take others, e.g. --extension pptx."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        lines.clear();
        EXPECT_EQ(run(c.option, {outArgument(), folder.path()}), 1);
        EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.line)});
    }
    // Nothing was opened: a job with no files never reaches the engine.
    EXPECT_TRUE(engine.log.isEmpty());
}

// The output path ends in a slash and none of a, b, c exists yet; all of them are made, and the
// image lands in the deepest.
TEST_F(CommandLineJobTest, AMissingOutputFolderIsMadeWithItsParents) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 1);
    const QString nested = out.filePath(QStringLiteral("a/b/c"));
    EXPECT_EQ(run("", {QStringLiteral("--output=") + nested + QStringLiteral("/"), talk}), 0);
    EXPECT_EQ(QDir(nested).entryList(QDir::Files), QStringList{"talk_Slide1.jpg"});
}

// An output path that runs through a plain file is a usage error, exit 2. The message names the
// blocking file, so "plain/images" blames "plain".
TEST_F(CommandLineJobTest, AnOutputPathThroughAFileIsAUsageErrorAndNothingStarts) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 1);
    QFile(out.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
    const struct {
        const char* below;  // the output folder below `out`
        const char* blocker;
    } cases[] = {
        {"plain", "plain"},
        {"plain/images", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        lines.clear();
        const QString output = out.filePath(QString::fromUtf8(c.below));
        EXPECT_EQ(run("", {QStringLiteral("--output=") + output, talk}), 2);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith(
            QStringLiteral("slidevane: the output folder \"%1\" cannot be made: \"%2\" is not a "
                           "folder.\nTry 'slidevane --help' for more information.")
                .arg(output, out.filePath(QString::fromUtf8(c.blocker)))))
            << lines[0].toStdString();
    }
    // Nothing was opened, and the output folder still holds only the blocking file.
    EXPECT_TRUE(engine.log.isEmpty());
    EXPECT_EQ(written(), QStringList{"plain"});
}

// The same three files run twice, first with no terminal, then with one. The first run's report
// line is kept for comparison with the second.
TEST_F(CommandLineJobTest, ProgressOnATerminalIsOneLineRedrawnUnderTheReports) {
    const QString a = deck(QStringLiteral("a.pptx"), 1);
    const QString missing = decks.filePath(QStringLiteral("missing.pptx"));
    // The name holds "%2", which must reach the screen as typed, not be taken as a placeholder.
    const QString b = deck(QStringLiteral("50%2 off.pptx"), 2);
    const QString summary = "slidevane: 3 files, 3 images written, 1 file failed.";
    // Not a terminal: the reports and the summary only.
    EXPECT_EQ(run("", {outArgument(), a, missing, b}), 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], summary);
    const QString report = lines[0];

    // A terminal: a clock a second further on each time it is read, so that every change is
    // drawn.
    QByteArray screen;
    // Each read of the clock adds 1000 ms. That is more than the redraw interval, so no show is
    // held back.
    qint64 now = 0;
    TerminalStatus status([&](const QByteArray& bytes) { screen += bytes; }, [] { return 120; },
                          [&] { return now += 1000; });
    terminal = &status;
    lines.clear();
    EXPECT_EQ(run("", {outArgument(), a, missing, b}), 1);
    const TerminalScreen shown = ReadTerminal(screen);
    // What stays: the report and the summary as whole lines, and no progress line under them.
    EXPECT_EQ(shown.lines, (QStringList{report, summary}));
    EXPECT_TRUE(shown.current.isEmpty()) << shown.current.toStdString();
    // What was drawn in place: decks done of all, images, time so far, the rest once known,
    // and the deck at work.
    const QRegularExpression field(QStringLiteral(
        "^(\\d)/3 decks  (\\d) images?  (\\d+:\\d\\d) elapsed(  about \\d+:\\d\\d left)?(  .*)?$"));
    QStringList progress;
    for (const QString& drawn : shown.drawn) {
        const QRegularExpressionMatch match = field.match(drawn);
        ASSERT_TRUE(match.hasMatch()) << drawn.toStdString();
        // Keeps decks done, images and the deck name, and drops the times, which depend on the
        // clock. "2/1  50%2 off.pptx" means a (1 image) and missing (0) are done and b is at work.
        progress << match.captured(1) + '/' + match.captured(2) + match.captured(5);
    }
    EXPECT_TRUE(progress.contains("0/0  a.pptx"));
    EXPECT_TRUE(progress.contains("1/1  missing.pptx"));
    EXPECT_TRUE(progress.contains("2/1  50%2 off.pptx"));
    // The last drawing is 3 decks done and 3 images, with no deck name after it.
    EXPECT_EQ(progress.last(), "3/3");
    // An estimate of the time left appears once enough decks are done to make one.
    EXPECT_TRUE(shown.drawn.filter(QStringLiteral("left")).size() > 0);
    EXPECT_FALSE(screen.contains("Processing:"));
    // status is local to this test, so the fixture's pointer must not outlive it.
    terminal = nullptr;
}

// A 12-column terminal and a clock moved only by hand. A redraw sooner than kRedrawInterval after
// the last is held back, and the held text is drawn the next time something is written.
TEST(TerminalStatusLine, DrawnAtMostFiveTimesASecondAndAlwaysBelowTheLines) {
    QByteArray screen;
    qint64 now = 0;
    // now is read by reference, so the later += steps are seen by the status line.
    TerminalStatus status([&](const QByteArray& bytes) { screen += bytes; }, [] { return 12; },
                          [&] { return now; });
    status.show(QStringLiteral("one"));
    now += 100;
    // 100 ms after "one" is inside the interval, so "two" is held back.
    status.show(QStringLiteral("two"));  // too soon: kept for later
    EXPECT_EQ(ReadTerminal(screen).current, "one");
    // A report line goes above the progress line, which is then drawn again with the held text.
    status.writeLine(QStringLiteral("a report"));  // drawn again, with what is new
    EXPECT_EQ(ReadTerminal(screen).lines, QStringList{"a report"});
    EXPECT_EQ(ReadTerminal(screen).current, "two");
    now += TerminalStatus::kRedrawInterval;
    // A full interval later the text is drawn at once. It is cut to 11 characters, one short of
    // the 12 columns.
    status.show(QStringLiteral("a text longer than the terminal"));
    // Short of the last column, so that it never wraps.
    EXPECT_EQ(ReadTerminal(screen).current, "a text long");
    // clear takes the progress line away, so the summary written after it stays the last line with
    // nothing under it.
    status.clear();
    status.writeLine(QStringLiteral("the summary"));
    EXPECT_EQ(ReadTerminal(screen).lines, (QStringList{"a report", "the summary"}));
    EXPECT_TRUE(ReadTerminal(screen).current.isEmpty());
}

// The fake slide is 64x48 at 96 dpi. 150 dpi scales it by 150/96 to 100x75, and 600 dpi to
// 400x300. One side given keeps the 4:3 shape: width 320 gives height 240, and width 33 gives
// 24.75, rounded to 25. Both given fit inside the box: 100x30 gives 40x30, and 100x300 gives
// 100x75.
TEST_F(CommandLineJobTest, TheSizeComesFromTheArgumentsElseIs96Dpi) {
    const QString a = deck(QStringLiteral("a.pptx"), 1);
    const struct {
        const char* option;
        QSize size;
    } cases[] = {
        {"", {64, 48}},
        {"--resolution 150", {100, 75}},
        {"--resolution 600", {400, 300}},
        {"--width 320", {320, 240}},
        {"--height 30", {40, 30}},
        {"--width 33", {33, 25}},
        {"--width 100 --height 30", {40, 30}},
        {"--height=300 --width=100", {100, 75}},
        {"--width 40 --height 30", {40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Each case overwrites the same a_Slide1.jpg, so its size is the one from this case's run.
        EXPECT_EQ(run(c.option, {outArgument(), a}), 0);
        EXPECT_EQ(QImage(out.filePath("a_Slide1.jpg")).size(), c.size);
    }
}

// The engine hears once per job of every file, in argument order (b before a), and of the one
// slide each will need. That slide is 0 for --each and --joined, which take every slide.
TEST_F(CommandLineJobTest, TheEngineIsToldTheFilesAndTheSlideAhead) {
    const QString a = deck(QStringLiteral("a.pptx"), 3);
    const QString b = deck(QStringLiteral("b.pptx"), 3);
    const struct {
        const char* option;
        qint16 slide;
    } cases[] = {{"--each", 0},
                 {"--first", 1},
                 {"--second", 2},
                 {"--slide 3", 3},
                 {"--joined left-to-right", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // engine.expected collects these notices across runs, so it is emptied before each.
        engine.expected.clear();
        EXPECT_EQ(run(c.option, {outArgument(), b, a}), 0);
        ASSERT_EQ(engine.expected.size(), 1);
        EXPECT_EQ(engine.expected[0].first, (QStringList{b, a}));
        EXPECT_EQ(engine.expected[0].second, c.slide);
    }
}

// The walk takes the top folder's file first, then b before a/deep, as the comments below note.
// Flat saving keeps only the first talk's image and refuses the other two.
TEST_F(CommandLineJobTest, DecksOfOneBaseNameGiveOneLineOrSaveIntoTheirOwnFolders) {
    QDir(decks.path()).mkpath(QStringLiteral("a/deep"));
    QDir(decks.path()).mkpath(QStringLiteral("b"));
    const QString first = deck(QStringLiteral("talk.ppt"), 1);  // walked first
    deck(QStringLiteral("a/deep/talk.pptx"), 2);
    const QString second = deck(QStringLiteral("b/talk.pptx"), 3);  // before a/deep

    // Without --keep-folders the later ones would overwrite the first one's images.
    EXPECT_EQ(run("", {outArgument(), decks.path()}), 1);
    EXPECT_EQ(written(), QStringList{"talk_Slide1.jpg"});
    // Two refusals, one piece of advice shared by both, and the summary.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("talk.pptx: Nothing was saved for \"") + second +
                            "\": its images would replace those of \"" + first +
                            "\", saved earlier in this job. (in Pelmora2021/08/31.Powerpoint."
                            "SaveEachSlideAsImage at line 124)");
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("talk.pptx: Nothing was saved for")));
    // The way out, said once for both.
    EXPECT_EQ(lines[2],
              "slidevane: Use --keep-folders to save files of the same name from different "
              "folders.");
    EXPECT_EQ(lines[3], "slidevane: 3 files, 1 image written, 2 files failed.");

    // With it, each deck's images go to its own sub-folder.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    lines.clear();
    // With --keep-folders each deck's images go under its folder's relative path: 1 + 2 + 3 = 6
    // images and no failure.
    EXPECT_EQ(run("--keep-folders", {outArgument(), decks.path()}), 0)
        << lines.join('\n').toStdString();
    EXPECT_EQ(written(), QStringList{"talk_Slide1.jpg"});
    EXPECT_EQ(QDir(out.filePath("a/deep")).entryList(QDir::Files, QDir::Name),
              (QStringList{"talk_Slide1.jpg", "talk_Slide2.jpg"}));
    EXPECT_EQ(QDir(out.filePath("b")).entryList(QDir::Files, QDir::Name),
              (QStringList{"talk_Slide1.jpg", "talk_Slide2.jpg", "talk_Slide3.jpg"}));
    EXPECT_EQ(lines, QStringList{"slidevane: 3 files, 6 images written, 0 files failed."});

    // A sub-folder's name taken by a link or a file is not followed or replaced.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    QTemporaryDir elsewhere;
    // A link named b points outside the output folder, and a plain file takes the name a. Neither
    // is followed or replaced, so both decks in sub-folders fail while the top-level talk still
    // saves.
    ASSERT_TRUE(QFile::link(elsewhere.path(), out.filePath("b")));
    QFile blocker(out.filePath("a"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    lines.clear();
    EXPECT_EQ(run("--keep-folders", {outArgument(), decks.path()}), 1);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(written(), (QStringList{"a", "talk_Slide1.jpg"}));
}

// Every shard count from 1 to beyond the file count must cover the list exactly once, in order.
TEST_F(CommandLineJobTest, ShardsSaveEveryFileOnceAndKeepTheListsOrder) {
    // A tree, a file argument after it, and a name that two folders share.
    for (const char* folder : {"a", "a/deep", "b", "c"}) QDir(decks.path()).mkpath(folder);
    const char* names[] = {"a/one.pptx",  "a/two.pptx", "a/deep/three.pptx",
                           "b/four.pptx", "b/one.pptx", "c/five.ppt",
                           "c/six.pptx",  "seven.pptx", "eight.pptx"};
    int slides = 0;
    // Slides cycle 1, 2, 3 over the nine decks, 18 in all.
    for (const char* name : names) deck(QString::fromLatin1(name), 1 + slides++ % 3);
    QTemporaryDir elsewhere;
    const QString last = elsewhere.filePath(QStringLiteral("last.pptx"));
    // Made outside the decks folder, so the walk cannot reach it; it comes in only as an argument.
    QFile(last).open(QIODevice::WriteOnly);
    engine.decks[last] = FakeDeck{2, QSize(64, 48), std::nullopt};

    // The whole list, unsharded: the walk's order, then the file argument.
    ASSERT_EQ(run("--keep-folders", {outArgument(), decks.path(), last}), 0);
    ASSERT_EQ(engine.expected.size(), 1);
    const QStringList all = engine.expected[0].first;
    ASSERT_EQ(all.size(), 10);
    EXPECT_EQ(all.last(), last);
    const QStringList allImages = FilesBelow(out.path());
    // The tree's 18 slide images plus the two of last.pptx give 20.
    ASSERT_EQ(allImages.size(), 20);

    // 10 gives one file per shard. 13 leaves shards 10, 11 and 12 empty, which must still exit 0.
    for (const int count : {1, 2, 3, 4, 10, 13}) {
        QStringList images;
        QStringList files;
        for (int index = 0; index < count; ++index) {
            SCOPED_TRACE(QStringLiteral("--shard %1/%2").arg(index).arg(count).toStdString());
            // Each shard writes to its own output folder, so each shard's images can be counted on
            // their own.
            QTemporaryDir shardOut;
            engine.expected.clear();
            lines.clear();
            const QString shard = QStringLiteral("--shard=%1/%2").arg(index).arg(count);
            EXPECT_EQ(run("--keep-folders", {QStringLiteral("--output=") + shardOut.path(), shard,
                                             decks.path(), last}),
                      0);
            // File i of the list is in shard i mod N, in the list's order.
            QStringList share;
            // For 3 shards, shard 1 gets files 1, 4 and 7 of the full list.
            for (qsizetype i = index; i < all.size(); i += count) share << all[i];
            // An empty shard never reaches the engine.
            ASSERT_EQ(engine.expected.size(), share.isEmpty() ? 0 : 1);
            if (!share.isEmpty()) {
                EXPECT_EQ(engine.expected[0].first, share);
            }
            files << share;
            const QStringList written = FilesBelow(shardOut.path());
            images << written;
            // The summary counts the shard's files alone; an empty shard is no failure.
            EXPECT_EQ(lines, QStringList{QStringLiteral("slidevane: %1 %2, %3 %4 written, 0 "
                                                        "files failed.")
                                             .arg(share.size())
                                             .arg(share.size() == 1 ? "file" : "files")
                                             .arg(written.size())
                                             .arg(written.size() == 1 ? "image" : "images")});
        }
        SCOPED_TRACE(count);
        files.sort();
        QStringList sortedAll = all;
        sortedAll.sort();
        // Sorted, the shards' files together equal the full list, with none twice and none
        // missing.
        EXPECT_EQ(files, sortedAll);
        images.sort();
        EXPECT_EQ(images, allImages);  // each once: none twice, none missing
    }
}

// missing.pptx is file 1, so it belongs to shard 1 of 2. Shard 0 neither counts it nor reports it
// and exits 0; shard 1 reports it and exits 1.
TEST_F(CommandLineJobTest, AFileOfAnotherShardIsNotReportedHere) {
    const QString good = deck(QStringLiteral("good.pptx"), 1);
    const QString missing = decks.filePath(QStringLiteral("missing.pptx"));
    EXPECT_EQ(run("--shard 0/2", {outArgument(), good, missing}), 0);
    EXPECT_EQ(lines, QStringList{"slidevane: 1 file, 1 image written, 0 files failed."});
    lines.clear();
    EXPECT_EQ(run("--shard 1/2", {outArgument(), good, missing}), 1);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("missing.pptx: Cannot open ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "slidevane: 1 file, 0 images written, 1 file failed.");
}

// Plain file arguments come first, then the lists in the order given: standard input, then the
// list file. Within a list, blank lines are skipped, CR LF ends a line, spaces around a name stay
// part of it, a folder line is walked, a relative line is taken from the current folder, and a
// last line with no break still counts.
TEST_F(CommandLineJobTest, FileListsFollowTheArgumentsLineByLine) {
    QDir(decks.path()).mkpath(QStringLiteral("sub"));
    const QString first = deck(QStringLiteral("first.pptx"), 1);
    const QString crlf = deck(QStringLiteral("crlf.pptx"), 1);
    const QString spaced = deck(QStringLiteral(" spaced .pptx"), 1);
    const QString inFolder = deck(QStringLiteral("sub/walked.pptx"), 1);
    const QString relative = deck(QStringLiteral("relative.pptx"), 1);
    // A name that is not UTF-8 is taken as the bytes it is.
    const QByteArray latin1 = "caf\xe9.pptx";
    // deck() registers the fake deck by the name QFile uses; the file with the raw bytes is made
    // below.
    const QString notUtf8 = deck(PathFromBytes(latin1), 1);
    QFile::remove(notUtf8);  // QFile cannot name it: the file gets its bytes' name instead
    const QByteArray image = PathBytes(out.path()) + "/caf\xe9_Slide1.jpg";
    // Nor can the temporary folders remove them.
    const struct Unlinked {
        QList<QByteArray> paths;
        // Runs when the test leaves scope, even after a failed ASSERT, and unlinks by raw bytes.
        ~Unlinked() {
            for (const QByteArray& path : paths) ::unlink(path.constData());
        }
    } unlinked{{PathBytes(notUtf8), image}};
    // Made by its raw bytes, so the file on disk has the name the list line names.
    const int made = ::open(PathBytes(notUtf8).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(made, 0);
    ::close(made);
    const QString fromInput = deck(QStringLiteral("from input.pptx"), 2);

    const QByteArray list = PathBytes(crlf) + "\r\n\n\n" + PathBytes(spaced) + "\n" +
                            PathBytes(decks.filePath("sub")) + "\n" + "relative.pptx\n" +
                            PathBytes(decks.path()) + "/" + latin1;  // no final line break
    const QString listFile = decks.filePath(QStringLiteral("list.txt"));
    {
        QFile file(listFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list);
    }
    // Blank lines before and after the one path, and a CR LF line, all name nothing.
    standardInput = "\n" + PathBytes(fromInput) + "\n\r\n";
    const QString previous = QDir::currentPath();
    // The setCurrent call must succeed, or the relative line would resolve against some other
    // folder.
    ASSERT_TRUE(QDir::setCurrent(decks.path()));  // relative lines start here
    const int status = run("--files-from - --files-from", {listFile, outArgument(), first});
    // The working folder is restored straight after the run, before any check can end the test
    // early.
    QDir::setCurrent(previous);

    EXPECT_EQ(status, 0) << lines.join('\n').toStdString();
    ASSERT_EQ(engine.expected.size(), 1);
    EXPECT_EQ(engine.expected[0].first,
              (QStringList{first, fromInput, crlf, spaced, inFolder, relative, notUtf8}));
    // Seven files: from input.pptx has 2 slides and the other six have 1 each, so 8 images.
    EXPECT_EQ(lines, QStringList{"slidevane: 7 files, 8 images written, 0 files failed."});
    struct stat info {};
    // The image's name holds the same raw byte, so stat is given the bytes directly.
    EXPECT_EQ(::stat(image.constData(), &info), 0);
    EXPECT_TRUE(QFile::exists(out.filePath(" spaced _Slide1.jpg")));
}

// An unreadable list is a usage error, exit 2, before anything starts. The message gives the
// system's reason for a file and a fixed line for standard input.
TEST_F(CommandLineJobTest, AListThatCannotBeReadIsAUsageErrorAndNothingStarts) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 1);
    const QString output = out.filePath(QStringLiteral("not yet"));
    const QString missing = decks.filePath(QStringLiteral("missing list.txt"));
    const struct {
        QString list;
        const char* line;
    } cases[] = {
        {missing,
         "slidevane: the file list \"%1\" cannot be read: No such file or directory.\nTry "
         "'slidevane --help' for more information."},
        {decks.path(),
         "slidevane: the file list \"%1\" cannot be read: Is a directory.\nTry 'slidevane --help' "
         "for more information."},
        {QStringLiteral("-"),
         "slidevane: standard input (--files-from -) cannot be read.\nTry 'slidevane --help' for "
         "more information."},
    };
    // With no value for standard input, reading "-" fails.
    standardInput.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        lines.clear();
        EXPECT_EQ(run("", {QStringLiteral("--output=") + output, talk, "--files-from", c.list}), 2);
        ASSERT_EQ(lines.size(), 1);
        QString expected = QString::fromUtf8(c.line);
        // Only the file cases name their path; the standard input line has no placeholder.
        if (expected.contains(QLatin1String("%1"))) expected = expected.arg(c.list);
        EXPECT_TRUE(lines[0].startsWith(expected)) << lines[0].toStdString();
    }
    EXPECT_TRUE(engine.log.isEmpty());
    // The output folder is not made when the job never starts.
    EXPECT_FALSE(QFileInfo::exists(output));
}

// Standard input holds nothing but blank lines, so the lists name no file: exit 1 and one line,
// with nothing opened.
TEST_F(CommandLineJobTest, ListsThatNameNoFileAddNone) {
    standardInput = QByteArray("\n\r\n\n");
    EXPECT_EQ(run("--files-from -", {outArgument()}), 1);
    EXPECT_EQ(lines, QStringList{"slidevane: No files added: the file lists given name no file."});
    EXPECT_TRUE(engine.log.isEmpty());
}

namespace {

// %1 takes the count with its noun, such as "3 hidden entries".
const QString kHiddenLine = QStringLiteral(
    "slidevane: Left out %1 (names beginning with \".\"): hidden files and folders are taken "
    "only when read-only.");

// The line a folder that cannot be listed gives, with its fixed procedure tag and the folder's
// full path.
QString refusedLine(const QString& folder) {
    return QStringLiteral(
               "slidevane: Cannot read the folder \"%1\": permission denied. Its files "
               "and sub-folders are left out. (in Varnetta2021/08/31.AddFolder."
               "GetSubDirectories2016 at line 162)")
        .arg(folder);
}

// Makes `name` (bytes, any the system allows) below `folder` with a deck in it.
QString folderWithDeck(const QString& folder, const QByteArray& name) {
    // Built as bytes, so names with a newline, DEL or a byte that is not UTF-8 can be made.
    const QByteArray path = PathBytes(folder) + '/' + name;
    EXPECT_EQ(::mkdir(path.constData(), 0755), 0) << name.constData();
    const int fd = ::creat((path + "/q.pptx").constData(), 0644);
    EXPECT_GE(fd, 0);
    ::close(fd);
    return PathFromBytes(path + "/q.pptx");
}

}  // namespace

// Ten folder names, each holding one one-slide deck, must each be walked and mirrored byte for
// byte under the output folder by --keep-folders.
TEST_F(CommandLineJobTest, FoldersOfEveryLegalNameAreWalkedAndSaved) {
    const struct {
        QByteArray name;
    } cases[] = {{"Why?"},    {"star*"}, {"[ab]"},   {"new\nline"}, {"tab\there"},
                 {"del\x7f"}, {"-dash"}, {"space "}, {"caf\xe9"},   {"c1\xc2\x85"}};
    for (const auto& c : cases)
        engine.decks[folderWithDeck(decks.path(), c.name)] = FakeDeck{1, QSize(64, 48), {}};
    EXPECT_EQ(run("--keep-folders", {outArgument(), decks.path()}), 0);
    EXPECT_EQ(lines, QStringList{"slidevane: 10 files, 10 images written, 0 files failed."});
    for (const auto& c : cases) {
        // In the sub-folder of the same bytes.
        const QByteArray folder = PathBytes(out.path()) + '/' + c.name;
        struct stat info {};
        EXPECT_EQ(::stat((folder + "/q_Slide1.jpg").constData(), &info), 0) << c.name.constData();
        ::unlink((folder + "/q_Slide1.jpg").constData());
        ::rmdir(folder.constData());
        ::unlink((PathBytes(decks.path()) + '/' + c.name + "/q.pptx").constData());
        ::rmdir((PathBytes(decks.path()) + '/' + c.name).constData());
    }
}

// fs.listingFailures makes listing those folders fail with permission denied, while the files
// below them still exist.
TEST_F(CommandLineJobTest, AFolderThatCannotBeReadIsOneLineAndExitOne) {
    const QString kept = deck(QStringLiteral("kept.pptx"), 1);
    QDir(decks.path()).mkpath(QStringLiteral("locked"));
    QDir(decks.path()).mkpath(QStringLiteral("also locked"));
    deck(QStringLiteral("locked/l.pptx"), 1);
    deck(QStringLiteral("also locked/m.pptx"), 1);
    fs.listingFailures[decks.filePath("locked")] = fail::PermissionDenied;
    fs.listingFailures[decks.filePath("also locked")] = fail::PermissionDenied;
    const struct {
        const char* name;
        QStringList arguments;
        QStringList lines;
    } cases[] = {
        {"two sub-folders: one line each, the rest saved",
         {decks.path()},
         {refusedLine(decks.filePath("also locked")), refusedLine(decks.filePath("locked")),
          "slidevane: 1 file, 1 image written, 0 files failed."}},
        {"the folder given: the same line, no word of the extension",
         {decks.filePath("locked")},
         {refusedLine(decks.filePath("locked"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        EXPECT_EQ(run("", QStringList{outArgument()} << c.arguments), 1);
        EXPECT_EQ(lines, c.lines);
    }
    Q_UNUSED(kept);
}

// Real permissions instead of a scripted file system: the tree and the output are open to all,
// theirs is 0700. The job runs as another user, who cannot list theirs.
TEST_F(CommandLineJobTest, AnotherUsersFolderIsOneLineForAnOrdinaryUser) {
    // A tree an ordinary user may read but for one folder, and an output folder it may write.
    QTemporaryDir shared;
    const QString tree = shared.filePath(QStringLiteral("tree"));
    const QString output = shared.filePath(QStringLiteral("out"));
    for (const char* f : {"a.pptx", "theirs/b.pptx", "z/c.pptx"}) {
        const QString path = tree + '/' + f;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(output);
    for (const char* f : {"a.pptx", "z/c.pptx"})
        engine.decks[tree + '/' + f] = FakeDeck{1, QSize(64, 48), {}};
    OpenToEveryone(QFile::encodeName(shared.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(output).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree + "/theirs").constData(), 0700), 0);
    // The tree, and the folder given directly.
    const std::optional<QByteArray> said = RunAsOrdinaryUser([&] {
        const int status = run("", {QStringLiteral("--output=") + output, tree});
        const int direct = run("", {QStringLiteral("--output=") + output, tree + "/theirs"});
        return (QString::number(status) + '\n' + QString::number(direct) + '\n' + lines.join('\n'))
            .toUtf8();
    });
    // No value means there was no other user to become, which happens when the tests do not run as
    // root.
    if (!said) GTEST_SKIP() << "no other user to become (not root)";
    EXPECT_EQ(QString::fromUtf8(*said).split('\n'),
              (QStringList{"1", "1", refusedLine(tree + "/theirs"),
                           "slidevane: 2 files, 2 images written, 0 files failed.",
                           refusedLine(tree + "/theirs")}));
}

// Names beginning with a dot are left out unless read-only, in one line and with no failure. The
// three left out are .writable.pptx, .git (so its x.pptx is never seen) and .cache in the second
// folder. .readonly.pptx is taken because addedAttributes marks it read-only.
TEST_F(CommandLineJobTest, HiddenEntriesLeftOutAreOneLineAndNoFailure) {
    deck(QStringLiteral("a.pptx"), 1);
    deck(QStringLiteral(".writable.pptx"), 1);
    deck(QStringLiteral(".readonly.pptx"), 1);
    fs.addedAttributes[decks.filePath(".readonly.pptx")] = attr::ReadOnly;
    QDir(decks.path()).mkpath(QStringLiteral(".git/objects"));
    deck(QStringLiteral(".git/x.pptx"), 1);
    QTemporaryDir second;
    QDir(second.path()).mkpath(QStringLiteral(".cache"));
    EXPECT_EQ(run("", {outArgument(), decks.path(), second.path()}), 0);
    EXPECT_EQ(lines, (QStringList{kHiddenLine.arg("3 hidden entries"),
                                  "slidevane: 2 files, 2 images written, 0 files failed."}));
    EXPECT_EQ(written(), (QStringList{".readonly_Slide1.jpg", "a_Slide1.jpg"}));
}

// A file reached twice is saved once and counted in the summary as a duplicate. A link counts as
// the file it points to, so whichever name comes first is the one the engine hears of.
TEST_F(CommandLineJobTest, EachFileIsSavedOnceHoweverItIsNamed) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 2);
    const QString other = deck(QStringLiteral("other.pptx"), 1);
    const QString link = decks.filePath(QStringLiteral("link to talk.pptx"));
    ASSERT_TRUE(QFile::link(talk, link));
    // The fake engine keys decks by path, so the link needs an entry of its own.
    engine.decks[link] = engine.decks[talk];
    const QString list = decks.filePath(QStringLiteral("list.txt"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PathBytes(talk) + "\n" + PathBytes(other) + "\n" + PathBytes(talk) + "\n");
    }
    const struct {
        const char* name;
        QStringList arguments;
        QStringList expected;  // what the engine is told, in order
        int duplicates;
    } cases[] = {
        {"the same path twice", {talk, other, talk}, {talk, other}, 1},
        {"again through --files-from", {talk, "--files-from", list}, {talk, other}, 2},
        {"a link to it", {link, talk}, {link}, 1},
        {"in a folder and by name", {decks.path(), talk}, {link, other}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        engine.expected.clear();
        // --extension pptx keeps list.txt out of the folder walk.
        EXPECT_EQ(run("--extension pptx", QStringList{outArgument()} << c.arguments), 0);
        ASSERT_EQ(engine.expected.size(), 1);
        EXPECT_EQ(engine.expected[0].first, c.expected);
        ASSERT_FALSE(lines.isEmpty());
        // The summary ends with the count, singular for 1 and plural otherwise.
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral(", 0 files failed, %1 %2 left out.")
                                              .arg(c.duplicates)
                                              .arg(c.duplicates == 1 ? "duplicate" : "duplicates")))
            << lines.last().toStdString();
    }
}

// A link to a folder in the same tree is named once with both paths. Its files are taken once,
// from the real path, which also sets the sub-folder under --keep-folders.
TEST_F(CommandLineJobTest, AFolderReachedTwiceIsOneLineNamingBothPaths) {
    QDir(decks.path()).mkpath(QStringLiteral("real/sub"));
    deck(QStringLiteral("real/sub/r.pptx"), 1);
    ASSERT_TRUE(QFile::link(decks.filePath("real"), decks.filePath("via link")));
    const QString said = QStringLiteral(
                             "slidevane: \"%1\" is the folder \"%2\" again (through a link); its "
                             "files are taken once, "
                             "from \"%2\".")
                             .arg(decks.filePath("via link"), decks.filePath("real"));
    for (const char* option : {"", "--keep-folders"}) {
        SCOPED_TRACE(option);
        lines.clear();
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        EXPECT_EQ(run(option, {outArgument(), decks.path()}), 0);
        EXPECT_EQ(lines,
                  (QStringList{said, "slidevane: 1 file, 1 image written, 0 files failed."}));
        EXPECT_EQ(
            FilesBelow(out.path()),
            QStringList{QString::fromLatin1(*option ? "real/sub/r_Slide1.jpg" : "r_Slide1.jpg")});
    }
}

TEST_F(CommandLineJobTest, ANulByteInAListLineIsAUsageErrorNamingTheLine) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 1);
    const QString list = decks.filePath(QStringLiteral("list.txt"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Lengths are given explicitly, since a literal read up to its first NUL would drop the
        // rest.
        file.write(PathBytes(talk) + "\n\n" + QByteArray("bad\0name.pptx\n", 14));
    }
    standardInput = QByteArray("a.pptx\r\nb\0.pptx\n", 16);
    const struct {
        QStringList arguments;
        QString line;
    } cases[] = {
        {{"--files-from", list},
         QStringLiteral("slidevane: the file list \"%1\" has a NUL byte in line 3, which no path "
                        "can hold.\nTry 'slidevane --help' for more information.")
             .arg(list)},
        {{"--files-from", "-"},
         "slidevane: standard input (--files-from -) has a NUL byte in line 2, which no path can "
         "hold.\nTry 'slidevane --help' for more information."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        lines.clear();
        EXPECT_EQ(run("", QStringList{outArgument()} << c.arguments), 2);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(c.line)) << lines[0].toStdString();
    }
    EXPECT_TRUE(engine.log.isEmpty());
}

// events.onYield runs each time the job yields to the event loop. Once a's image exists it removes
// the output folder, so b fails and c and d are counted as not attempted.
TEST_F(CommandLineJobTest, AFailureThatEndsTheJobCountsTheFilesNotAttempted) {
    QStringList files;
    for (const char* name : {"a.pptx", "b.pptx", "c.pptx", "d.pptx"})
        files << deck(QString::fromLatin1(name), 1);
    // The output folder goes after the first file: the second one's image cannot be written,
    // and none after it would be.
    const QString output = out.filePath(QStringLiteral("images"));
    events.onYield = [&] {
        if (QFile::exists(output + "/a_Slide1.jpg")) QDir(output).removeRecursively();
    };
    EXPECT_EQ(run("", QStringList{QStringLiteral("--output=") + output} << files), 1);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("b.pptx: The output folder ")) << lines[0].toStdString();
    // Why they were not, in a line of its own: the summary keeps the counts scripts read.
    EXPECT_EQ(lines[1], "slidevane: 2 files were not attempted: the output folder is gone.");
    EXPECT_EQ(lines[2],
              "slidevane: 4 files, 1 image written, 1 file failed, 2 files not attempted.");
}

namespace {

// Moves a file's last change `seconds` from now, as an editor saving it then would.
void touch(const QString& path, int seconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += seconds;
    const timespec times[2] = {now, now};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathBytes(path).constData(), times, 0), 0);
}

}  // namespace

// A second run with --skip-existing opens nothing when every deck's images are newer than the
// deck. A deck touched after its images is saved again alone.
TEST_F(CommandLineJobTest, SkipExistingOpensNoDeckAlreadySavedAndRedrawsOneChangedSince) {
    const QString a = deck(QStringLiteral("a.pptx"), 2);
    const QString b = deck(QStringLiteral("b.pptx"), 3);
    for (const char* option :
         {"--each", "--first", "--second", "--slide 2", "--joined top-to-bottom"}) {
        SCOPED_TRACE(option);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        ASSERT_EQ(run(option, {outArgument(), a, b}), 0);
        const QStringList saved = written();

        lines.clear();
        engine.log.clear();
        engine.expected.clear();
        // The option is a runtime string joined to the flag, so it is passed as UTF-8 bytes.
        EXPECT_EQ(
            run((option + QStringLiteral(" --skip-existing")).toUtf8(), {outArgument(), a, b}), 0);
        EXPECT_EQ(lines, QStringList{"slidevane: 2 files, 0 images written, 0 files failed, 2 "
                                     "skipped."});
        // Not a deck was opened, nor was the engine told of any: no office starts.
        EXPECT_TRUE(engine.log.isEmpty()) << engine.log.join(' ').toStdString();
        EXPECT_TRUE(engine.expected.isEmpty());
        EXPECT_EQ(written(), saved);

        // A deck changed after its images is saved again, alone.
        touch(b, 60);
        lines.clear();
        engine.expected.clear();
        EXPECT_EQ(
            run((option + QStringLiteral(" --skip-existing")).toUtf8(), {outArgument(), a, b}), 0);
        ASSERT_EQ(engine.expected.size(), 1);
        EXPECT_EQ(engine.expected[0].first, QStringList{b});
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(" written, 0 files failed, 1 skipped."))
            << lines[0].toStdString();
        // Moved back an hour, to the time deck() gives, so the next option's runs see it as older
        // than their images.
        touch(b, -3600);
    }
}

// endsAtSlide stops the fake at slide 3 of 4, leaving slides 1 and 2 as a killed run would. The
// next run with --skip-existing still saves all four, so two images on disk do not make the deck
// count as saved. The third run skips it.
TEST_F(CommandLineJobTest, ADeckLeftHalfSavedIsSavedAgainWhole) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 4);
    // The first run ends at slide 3: slides 1 and 2 are there, as a killed run leaves them.
    engine.decks[talk].endsAtSlide = 3;
    EXPECT_EQ(run("--skip-existing", {outArgument(), talk}), 1);
    EXPECT_EQ(written(), (QStringList{"talk_Slide1.jpg", "talk_Slide2.jpg"}));
    engine.decks[talk].endsAtSlide = 0;
    lines.clear();
    EXPECT_EQ(run("--skip-existing", {outArgument(), talk}), 0);
    EXPECT_EQ(lines,
              QStringList{"slidevane: 1 file, 4 images written, 0 files failed, 0 skipped."});
    lines.clear();
    EXPECT_EQ(run("--skip-existing", {outArgument(), talk}), 0);
    EXPECT_EQ(lines,
              QStringList{"slidevane: 1 file, 0 images written, 0 files failed, 1 skipped."});
}

// With --keep-folders, --skip-existing looks in the deck's own sub-folder and only at the files of
// this run's shard. Walk order b/talk, a/talk, c puts b/talk and c in shard 0 of 2, and a/talk in
// shard 1.
TEST_F(CommandLineJobTest, SkipExistingLooksInTheKeptFoldersOfTheRunsShareOnly) {
    for (const char* folder : {"a", "b"}) QDir(decks.path()).mkpath(folder);
    deck(QStringLiteral("a/talk.pptx"), 2);  // the walk's order: b/talk, a/talk, c
    deck(QStringLiteral("b/talk.pptx"), 3);
    deck(QStringLiteral("c.pptx"), 1);
    // Share 0 of 2 (b/talk and c) was saved by an earlier run; share 1 (a/talk) was not.
    ASSERT_EQ(run("--keep-folders --shard 0/2", {outArgument(), decks.path()}), 0);
    EXPECT_EQ(FilesBelow(out.path()), (QStringList{"b/talk_Slide1.jpg", "b/talk_Slide2.jpg",
                                                   "b/talk_Slide3.jpg", "c_Slide1.jpg"}));
    const struct {
        const char* shard;
        const char* summary;
    } reruns[] = {
        {"--shard 0/2", "slidevane: 2 files, 0 images written, 0 files failed, 2 skipped."},
        {"--shard 1/2", "slidevane: 1 file, 2 images written, 0 files failed, 0 skipped."},
        {"--shard 1/2", "slidevane: 1 file, 0 images written, 0 files failed, 1 skipped."},
    };
    for (const auto& rerun : reruns) {
        SCOPED_TRACE(rerun.shard);
        lines.clear();
        engine.log.clear();
        EXPECT_EQ(run((QStringLiteral("--keep-folders --skip-existing ") + rerun.shard).toUtf8(),
                      {outArgument(), decks.path()}),
                  0);
        EXPECT_EQ(lines, QStringList{QString::fromUtf8(rerun.summary)});
    }
    EXPECT_EQ(FilesBelow(out.path()),
              (QStringList{"a/talk_Slide1.jpg", "a/talk_Slide2.jpg", "b/talk_Slide1.jpg",
                           "b/talk_Slide2.jpg", "b/talk_Slide3.jpg", "c_Slide1.jpg"}));
    // Without --keep-folders the images would be looked for in the output folder itself.
    lines.clear();
    // Flat, --first looks in the output folder itself. c_Slide1.jpg is there, so c is skipped.
    // talk_Slide1.jpg is not (the images sit under b/), so b/talk is drawn: 1 written, 1 skipped.
    EXPECT_EQ(run("--skip-existing --shard 0/2 --first", {outArgument(), decks.path()}), 0);
    EXPECT_EQ(lines,
              QStringList{"slidevane: 2 files, 1 image written, 0 files failed, 1 skipped."});
}

// talk.pptx and talk.odp share the image name, and the first run saves the pptx and refuses the
// odp. On the rerun the pptx is skipped, but the odp is still refused with the same line, not
// skipped, and the image is not rewritten.
TEST_F(CommandLineJobTest, ADeckWhoseImagesAnotherDeckOfTheJobHasIsNotSkipped) {
    const QString pptx = deck(QStringLiteral("talk.pptx"), 2);
    const QString odp = deck(QStringLiteral("talk.odp"), 2);
    EXPECT_EQ(run("--first", {outArgument(), pptx, odp}), 1);
    const QString image = out.filePath(QStringLiteral("talk_Slide1.jpg"));
    const QDateTime saved = QFileInfo(image).lastModified();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    const QString collision = lines[0];
    // Both decks' image is there and newer than either; the second is reported as before.
    lines.clear();
    EXPECT_EQ(run("--first --skip-existing", {outArgument(), pptx, odp}), 1);
    EXPECT_EQ(lines, (QStringList{collision,
                                  "slidevane: 2 files, 0 images written, 1 file "
                                  "failed, 1 skipped."}));
    EXPECT_EQ(QFileInfo(image).lastModified(), saved);
}

TEST_F(CommandLineJobTest, ProgressAsJsonIsOneObjectALineForEachDeckDone) {
    const QString a = deck(QStringLiteral("a.pptx"), 1);
    const QString missing = decks.filePath(QStringLiteral("missing.pptx"));
    const QString b = deck(QStringLiteral("b \xff.pptx"), 2);
    // Saving a first makes it the deck the later --skip-existing run skips.
    ASSERT_EQ(run("", {outArgument(), a}), 0);
    lines.clear();
    QByteArray screen;
    TerminalStatus status([&](const QByteArray& bytes) { screen += bytes; }, [] { return 80; },
                          [] { return 0; });
    // A terminal is set, yet with json nothing is drawn on it.
    terminal = &status;  // json replaces the line on a terminal too
    EXPECT_EQ(run("--progress json --skip-existing", {outArgument(), a, missing, b}), 1);
    terminal = nullptr;
    EXPECT_TRUE(ReadTerminal(screen).drawn.isEmpty());
    const struct {
        QString path;
        const char* status;
        int images;
    } expected[] = {{a, "skipped", 0}, {missing, "failed", 0}, {b, "saved", 2}};
    QList<QJsonObject> records;
    for (const QString& line : lines) {
        // Reports and the summary are plain text; only lines starting with a brace are records.
        if (!line.startsWith('{')) continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        records << document.object();
    }
    ASSERT_EQ(records.size(), 3) << lines.join('\n').toStdString();
    double elapsed = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // deck counts from 1 and decks is the total of 3. elapsed never goes down from one record
        // to the next.
        EXPECT_EQ(records[i].value("deck").toInt(), i + 1);
        EXPECT_EQ(records[i].value("decks").toInt(), 3);
        EXPECT_EQ(JsonPath(records[i], QStringLiteral("path")), expected[i].path);
        EXPECT_EQ(records[i].value("status").toString(), expected[i].status);
        EXPECT_EQ(records[i].value("images").toInt(), expected[i].images);
        EXPECT_GE(records[i].value("elapsed").toDouble(), elapsed);
        elapsed = records[i].value("elapsed").toDouble();
    }
    // The failure's own report comes before its record, the summary last.
    EXPECT_TRUE(lines[1].startsWith("missing.pptx: ")) << lines[1].toStdString();
    // The summary comes after the last record.
    EXPECT_EQ(lines.last(), "slidevane: 3 files, 2 images written, 1 file failed, 1 skipped.");
}

// attributeError ENOTSUP makes marking the images complete fail. With --skip-existing the folder
// is named once per run and both decks are saved again each time: 2 + 1 = 3 images and nothing
// skipped.
TEST_F(CommandLineJobTest, AFolderThatTakesNoCompletionMarkIsSaidOnceAndIsNoFailure) {
    const QString a = deck(QStringLiteral("a.pptx"), 2);
    const QString b = deck(QStringLiteral("b.pptx"), 1);
    fs.attributeError = ENOTSUP;
    const QString notice = QStringLiteral(
                               "slidevane: the images in \"%1/\" cannot be marked "
                               "complete (Operation not supported): --skip-existing "
                               "saves their decks again on the next run.")
                               .arg(out.path());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        lines.clear();
        EXPECT_EQ(this->run("--skip-existing", {outArgument(), a, b}), 0);
        // The notice comes before the summary in both runs, not only the first.
        EXPECT_EQ(lines, (QStringList{notice,
                                      "slidevane: 2 files, 3 images written, 0 files "
                                      "failed, 0 skipped."}));
    }
    // Without --skip-existing nobody needs to hear of it.
    lines.clear();
    EXPECT_EQ(run("", {outArgument(), a, b}), 0);
    EXPECT_EQ(lines, QStringList{"slidevane: 2 files, 3 images written, 0 files failed."});
    // The one-image options need no mark.
    lines.clear();
    // The one-image options skip by the image alone, so both decks are skipped even though nothing
    // could be marked.
    EXPECT_EQ(run("--first --skip-existing", {outArgument(), a, b}), 0);
    EXPECT_EQ(lines,
              QStringList{"slidevane: 2 files, 0 images written, 0 files failed, 2 skipped."});
}

// The bell, the tab and the escape in the name are each drawn as "?". Once the "\x1b[K" erase
// sequences are taken out, no control byte is left on the screen.
TEST_F(CommandLineJobTest, ControlCharactersOfANameDoNotReachTheProgressLine) {
    const QString odd = deck(QStringLiteral("bell\a tab\t esc\x1b[2J.pptx"), 1);
    QByteArray screen;
    TerminalStatus status([&](const QByteArray& bytes) { screen += bytes; }, [] { return 120; },
                          [] { return 0; });
    terminal = &status;
    EXPECT_EQ(run("", {outArgument(), odd}), 0);
    terminal = nullptr;
    const TerminalScreen shown = ReadTerminal(screen);
    ASSERT_FALSE(shown.drawn.isEmpty());
    EXPECT_TRUE(shown.drawn.first().endsWith("bell? tab? esc?[2J.pptx"))
        << shown.drawn.first().toStdString();
    // replace changes screen in place; every pass strips the same sequence and then looks for one
    // control character.
    for (const char control : {'\a', '\t', '\x1b'})
        EXPECT_FALSE(screen.replace("\x1b[K", "").contains(control)) << int(control);
}

// Hidden slides skipped: no image and no drawing for them, the others keep the deck's numbers,
// a joined image leaves them out, and a save option that asks only for a hidden slide says so
// in one line without failing the file.
TEST_F(CommandLineJobTest, HiddenSlidesSkippedKeepTheDecksNumbers) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 4);
    engine.decks[talk].hiddenSlides = {2, 4};
    const QString veiled = deck(QStringLiteral("veiled.pptx"), 2);
    engine.decks[veiled].hiddenSlides = {1, 2};
    const struct {
        const char* option;
        int status;
        QStringList written;
        QStringList lines;
        QStringList copies;  // of talk
    } cases[] = {
        {"--each --hidden skip",
         0,
         {"talk_Slide1.jpg", "talk_Slide3.jpg"},
         {"veiled.pptx: no image was written: every slide is hidden (--hidden skip).",
          "slidevane: 2 files, 2 images written, 0 files failed."},
         {"copy 1", "copy 3"}},
        {"--each --hidden include",
         0,
         {"talk_Slide1.jpg", "talk_Slide2.jpg", "talk_Slide3.jpg", "talk_Slide4.jpg",
          "veiled_Slide1.jpg", "veiled_Slide2.jpg"},
         {"slidevane: 2 files, 6 images written, 0 files failed."},
         {"copy 1", "copy 2", "copy 3", "copy 4"}},
        {"--second --hidden skip",
         0,
         {},
         {"talk.pptx: no image was written: slide 2 is hidden (--hidden skip).",
          "veiled.pptx: no image was written: slide 2 is hidden (--hidden skip).",
          "slidevane: 2 files, 0 images written, 0 files failed."},
         {}},
        {"--slide 3 --hidden skip",
         1,
         {"talk_Slide3.jpg"},
         {"veiled.pptx: no image was written: the presentation has no slide 3.",
          "slidevane: 2 files, 1 image written, 1 file failed."},
         {"copy 3"}},
        {"--joined top-to-bottom --hidden skip",
         0,
         {"talk.jpg"},
         {"veiled.pptx: no image was written: every slide is hidden (--hidden skip).",
          "slidevane: 2 files, 1 image written, 0 files failed."},
         {"copy 1", "copy 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        lines.clear();
        engine.log.clear();
        EXPECT_EQ(run(c.option, {outArgument(), talk, veiled}), c.status);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(lines, c.lines);
        // Only talk's copies: veiled comes second.
        qsizetype veiledOpen = 0;
        while (veiledOpen < engine.log.size() &&
               !engine.log.at(veiledOpen).startsWith(QStringLiteral("open ") + veiled))
            ++veiledOpen;
        EXPECT_EQ(engine.log.mid(0, veiledOpen).filter(QStringLiteral("copy ")), c.copies);
        // The fake records whether the job asked for hidden slides to be skipped, which is only
        // for the --hidden skip cases.
        EXPECT_EQ(engine.hiddenSkipped, QByteArray(c.option).contains("skip"));
    }
    // Two slides joined (and the strip below them): the hidden ones are not in the image.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    run("--joined top-to-bottom --hidden skip", {outArgument(), talk});
    // Two visible slides stacked with the 3-pixel strip: 2 * 48 + 3 = 99 high.
    EXPECT_EQ(QImage(out.filePath("talk.jpg")).size(), QSize(64, 2 * 48 + 3));
}

// The manifest through the job: each deck's status, the lines printed for it and its slides;
// the engine reads slide text only for a job that writes one.
TEST_F(CommandLineJobTest, TheManifestRecordsEachDeckAsTheJobEndedIt) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 2);
    // Slide 1's title, body and notes; slide 2 has no text.
    engine.decks[talk].texts = {
        {1, {QStringLiteral("Hello"), QStringLiteral("Body"), QStringLiteral("Say hi")}}};
    const QString missing = decks.filePath(QStringLiteral("missing.pptx"));
    const QString manifestPath = out.filePath(QStringLiteral("manifest.json"));

    // Without a manifest the engine is never asked for slide text.
    EXPECT_EQ(run("", {outArgument(), talk}), 0);
    EXPECT_FALSE(engine.slideText) << "slide text read without a manifest";

    lines.clear();
    // The manifest is made by the test and handed to the job through services. finish then writes
    // the file and passes the job's status through.
    JobManifest manifest(manifestPath);
    CommandLine line = ParseCommandLine(words("--first --manifest")
                                        << manifestPath << outArgument() << talk << missing);
    ASSERT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.job.manifest, manifestPath);
    CommandLineServices services{{engine, clipboard, prompts, fs, events},
                                 prompts,
                                 [this](const QString& l) { lines << l; }};
    services.manifest = &manifest;
    // The job's status is 1, because missing.pptx fails.
    const int status = manifest.finish(RunCommandLineJob(services, line.job), services.writeLine);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(engine.slideText);
    QFile file(manifestPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_TRUE(document.value("complete").toBool());
    const QJsonArray decksDone = document.value("decks").toArray();
    ASSERT_EQ(decksDone.size(), 2);
    const QJsonObject first = decksDone.at(0).toObject();
    EXPECT_EQ(first.value("path").toString(), talk);
    EXPECT_EQ(first.value("status").toString(), "saved");
    EXPECT_EQ(first.value("reports").toArray().size(), 0);
    EXPECT_EQ(first.value("slide_count").toInt(), 2);
    const QJsonArray slides = first.value("slides").toArray();
    ASSERT_EQ(slides.size(), 2);
    EXPECT_EQ(slides.at(0).toObject().value("title").toString(), "Hello");
    EXPECT_EQ(slides.at(0).toObject().value("text").toString(), "Body");
    EXPECT_EQ(slides.at(0).toObject().value("notes").toString(), "Say hi");
    const QJsonObject image = slides.at(0).toObject().value("image").toObject();
    EXPECT_EQ(image.value("path").toString(), out.filePath("talk_Slide1.jpg"));
    EXPECT_EQ(image.value("width").toInt(), 64);
    EXPECT_EQ(image.value("bytes").toInteger(), QFileInfo(out.filePath("talk_Slide1.jpg")).size());
    // A SHA-256 digest is 32 bytes, 64 hex digits.
    EXPECT_EQ(image.value("sha256").toString().size(), 64);
    // With --first only slide 1 has an image; slide 2's entry is null.
    EXPECT_TRUE(slides.at(1).toObject().value("image").isNull());
    const QJsonObject second = decksDone.at(1).toObject();
    EXPECT_EQ(second.value("status").toString(), "failed");
    // A deck that never opened has a null slide count.
    EXPECT_TRUE(second.value("slide_count").isNull());
    // The very line printed for it.
    ASSERT_EQ(second.value("reports").toArray().size(), 1);
    // The manifest keeps the very line that was printed, so the two can be matched.
    EXPECT_TRUE(lines.contains(second.value("reports").toArray().at(0).toString()));
    EXPECT_TRUE(second.value("reports").toArray().at(0).toString().startsWith("missing.pptx: "));
    const QJsonObject summary = document.value("summary").toObject();
    EXPECT_EQ(summary.value("files").toInt(), 2);
    EXPECT_EQ(summary.value("images").toInt(), 1);
    EXPECT_EQ(summary.value("failed").toInt(), 1);
}

// --fonts: a line for each family of a deck not drawn in itself, each once, in the order met;
// the fonts of a hidden slide that gets no image are no concern. Without it nothing is read.
TEST_F(CommandLineJobTest, FontsPrintsALineForEachFamilyNotDrawnInItself) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 3);
    engine.decks[talk].hiddenSlides = {3};
    using Kind = FontUse::Kind;
    // Four kinds of font use: metric-compatible, replaced, exact and fallback. Secret Face appears
    // only on hidden slide 3.
    const FontUse calibri{QStringLiteral("Calibri"), QStringLiteral("Carlito"),
                          Kind::MetricCompatible};
    const FontUse segoe{QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                        Kind::Replaced};
    const FontUse dejavu{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans"), Kind::Exact};
    const FontUse nobodys{QStringLiteral("Nobody's"), QStringLiteral("DejaVu Sans"),
                          Kind::Fallback};
    const FontUse hiddenOnly{QStringLiteral("Secret Face"), QStringLiteral("DejaVu Sans"),
                             Kind::Fallback};
    // Slide 1 meets Calibri, DejaVu (exact, so no line) and Segoe. Slide 2 repeats two and adds
    // Nobody's. Slide 3 is skipped as hidden, so its font is not listed. That leaves three lines
    // in the order met.
    engine.decks[talk].texts = {{1, {{}, {}, {}, {calibri, dejavu, segoe}}},
                                {2, {{}, {}, {}, {segoe, nobodys, calibri}}},
                                {3, {{}, {}, {}, {hiddenOnly}}}};

    // A run without --fonts must not read slide text at all.
    EXPECT_EQ(run("--hidden skip", {outArgument(), talk}), 0);
    EXPECT_FALSE(engine.slideText) << "fonts read without --fonts";
    EXPECT_TRUE(lines.filter(QStringLiteral(": font ")).isEmpty());

    lines.clear();
    EXPECT_EQ(run("--fonts --hidden skip", {outArgument(), talk}), 0);
    EXPECT_TRUE(engine.slideText);
    EXPECT_EQ(lines.filter(QStringLiteral(": font ")),
              QStringList({R"(talk.pptx: font "Calibri" drawn with "Carlito" (metric-compatible))",
                           R"(talk.pptx: font "Segoe UI" drawn with "Liberation Sans" (replaced))",
                           R"(talk.pptx: font "Nobody's" drawn with "DejaVu Sans" (fallback))"}));
}

// A re-run that skips saved decks still names every deck of its share in the manifest.
TEST_F(CommandLineJobTest, ADeckSkippedAsSavedIsInTheManifestAsSkipped) {
    // a alone is saved first, so the rerun skips it and draws only b.
    const QString a = deck(QStringLiteral("a.pptx"), 1);
    const QString b = deck(QStringLiteral("b.pptx"), 2);
    ASSERT_EQ(run("--first", {outArgument(), a}), 0);
    const QString manifestPath = out.filePath(QStringLiteral("manifest.json"));
    JobManifest manifest(manifestPath);
    const CommandLine line = ParseCommandLine(words("--first --skip-existing --manifest")
                                              << manifestPath << outArgument() << a << b);
    ASSERT_EQ(line.action, Action::Run);
    CommandLineServices services{{engine, clipboard, prompts, fs, events},
                                 prompts,
                                 [this](const QString& l) { lines << l; }};
    services.manifest = &manifest;
    lines.clear();
    EXPECT_EQ(manifest.finish(RunCommandLineJob(services, line.job), services.writeLine), 0);
    EXPECT_EQ(lines,
              QStringList{"slidevane: 2 files, 1 image written, 0 files failed, 1 skipped."});
    QFile file(manifestPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray decksDone = document.value("decks").toArray();
    ASSERT_EQ(decksDone.size(), 2);
    // The skipped deck keeps its place as the first deck, with status skipped.
    EXPECT_EQ(decksDone.at(0).toObject().value("path").toString(), a);
    EXPECT_EQ(decksDone.at(0).toObject().value("status").toString(), "skipped");
    EXPECT_EQ(decksDone.at(1).toObject().value("status").toString(), "saved");
    EXPECT_EQ(document.value("summary").toObject().value("skipped").toInt(), 1);
    EXPECT_EQ(document.value("summary").toObject().value("images").toInt(), 1);
}

namespace {

// Sets an environment variable while it lives.
class EnvironmentValue {
  public:
    // Records whether the variable was set and its value, then sets the new one.
    EnvironmentValue(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvironmentValue() {
        // A variable that was unset before is unset again, not left set to an empty value.
        if (had_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }
    // Not copyable, so the variable is put back exactly once.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

  private:
    const char* name_;
    bool had_;
    QByteArray before_;
};

// Writes bytes to path and returns the path, for use inside an expression.
QString writtenFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace

// Every cause a user meets in a job, each made to happen, with the exact words it is told in:
// the cause, and where there is one, what to do. One place to read them all.
TEST_F(CommandLineJobTest, EachCauseIsToldInWordsThatNameItAndItsFix) {
    const QString tag = tags::Powerpoint_SaveEachSlideAsImage;
    const struct {
        const char* cause;
        bool needsDisk;  // a small file system of its own (root and mount)
        std::function<QStringList(SmallDisk& disk)> told;
        QStringList expected;  // "%1" is the small file system's path
    } rows[] = {
        {"a PowerPoint 97-2003 deck encrypted with a password",
         false,
         [&](SmallDisk&) {
             return QStringList{
                 RefusedDeckReason(false, PathBytes(writtenFile(decks.filePath("locked.ppt"),
                                                                fixtures::EncryptedDeckBytes())))};
         },
         {"it is protected by a password. Save a copy without the password to save its "
          "slides."}},
        {"a damaged deck only marked encrypted is never called protected",
         false,
         [&](SmallDisk&) {
             fixtures::EncryptedDeckShape spoiled;
             spoiled.sessionRecord = false;
             return QStringList{RefusedDeckReason(
                 false, PathBytes(writtenFile(decks.filePath("fuzzed.ppt"),
                                              fixtures::EncryptedDeckBytes(spoiled))))};
         },
         {"the file is damaged or not a presentation."}},
        {"an unusable temporary folder, named",
         false,
         [&](SmallDisk&) {
             // TMPDIR names a folder that does not exist and is set only while the lambda runs, so
             // TemporaryRootProblem reads the bad value.
             const EnvironmentValue gone("TMPDIR", PathBytes(decks.filePath("gone")));
             return QStringList{PrivateFolder::TemporaryRootProblem()};
         },
         {"the temporary folder \"" + decks.filePath("gone") +
          "\" (TMPDIR) cannot be used: No such file or directory. Set TMPDIR to a folder you "
          "can write in"}},
        {"a full temporary folder ends the job once, and the files after it are counted",
         true,
         [&](SmallDisk& disk) {
             disk.fill();
             // a's two slides fail to draw with the temporary folder full. That ends the job, so b
             // and c are counted as not attempted.
             engine.decks[deck("a.pptx", 2)].failingSlides = {1, 2};
             deck("b.pptx", 1);
             deck("c.pptx", 1);
             const EnvironmentValue temporary("TMPDIR", PathBytes(disk.path()));
             run("", {outArgument(), decks.filePath("a.pptx"), decks.filePath("b.pptx"),
                      decks.filePath("c.pptx")});
             return lines;
         },
         {"a.pptx: Cannot draw slide 1: the temporary folder \"%1\" has no space left. Nothing "
          "more is saved. Free some space there, or set TMPDIR to a folder with room. (" +
              tag + "at line 126)",
          "slidevane: 2 files were not attempted: the temporary folder \"%1\" has no space left.",
          "slidevane: 3 files, 0 images written, 1 file failed, 2 files not attempted."}},
        {"an output folder on a read-only file system, before any deck is opened",
         true,
         [&](SmallDisk& disk) {
             deck("a.pptx", 1);
             disk.makeReadOnly();
             run("", {"--output=" + disk.path(), decks.filePath("a.pptx")});
             return lines.join('\n').split('\n');
         },
         {"slidevane: the output folder \"%1\" cannot be written: Read-only file system.",
          "Try 'slidevane --help' for more information."}},
        {"an output file system that turns read-only",
         true,
         [&](SmallDisk& disk) {
             deck("a.pptx", 1);
             deck("b.pptx", 1);
             deck("c.pptx", 1);
             const QString output = disk.path() + "/out";
             // Once a's image is written the file system turns read-only, so b fails and c is not
             // attempted.
             events.onYield = [&] {
                 if (QFile::exists(output + "/a_Slide1.jpg")) disk.makeReadOnly();
             };
             run("", {"--output=" + output, decks.filePath("a.pptx"), decks.filePath("b.pptx"),
                      decks.filePath("c.pptx")});
             events.onYield = nullptr;
             return lines;
         },
         {"b.pptx: Cannot save the image. GDI+ Error:37 (\"b_Slide1.jpg\" is on a read-only file "
          "system) No image can be saved in the folder \"%1/out\" (Read-only file system). "
          "Nothing more is saved. (" +
              tag + "at line 132)",
          "slidevane: 1 file was not attempted: the output folder became unwritable (Read-only "
          "file system).",
          "slidevane: 3 files, 1 image written, 1 file failed, 1 file not attempted."}},
        {"an output folder gone in the middle",
         false,
         [&](SmallDisk&) {
             for (const char* name : {"a.pptx", "b.pptx", "c.pptx", "d.pptx"})
                 deck(QString::fromLatin1(name), 1);
             const QString output = out.filePath(QStringLiteral("images"));
             events.onYield = [&] {
                 if (QFile::exists(output + "/a_Slide1.jpg")) QDir(output).removeRecursively();
             };
             run("", {"--output=" + output, decks.filePath("a.pptx"), decks.filePath("b.pptx"),
                      decks.filePath("c.pptx"), decks.filePath("d.pptx")});
             events.onYield = nullptr;
             // The output path differs from run to run, so it is written as OUT for the
             // comparison.
             return QStringList(lines).replaceInStrings(out.path(), "OUT");
         },
         {"b.pptx: The output folder \"OUT/images\" is gone; nothing more is saved. (" + tag +
              "at line 132)",
          "slidevane: 2 files were not attempted: the output folder is gone.",
          "slidevane: 4 files, 1 image written, 1 file failed, 2 files not attempted."}},
        {"the window's last line after a job ended early",
         false,
         [&](SmallDisk&) {
             // 20 files with 3 attempted leaves 17 not attempted; 12 images and 1 file with
             // problems.
             return QStringList{JobCountsText({12, 20, 3, 1, "the output folder is gone"})};
         },
         {"12 images, 1 file with problems, 17 files not attempted: the output folder is gone"}},
        {"a usage error is the problem and where to read more",
         false,
         [&](SmallDisk&) {
             // A misspelt option is told as unknown, with the pointer to --help on a line of its
             // own.
             return UsageErrorText(ParseCommandLine(words("--outptu out deck.pptx")).problem)
                 .split('\n');
         },
         {"slidevane: unknown option --outptu.", "Try 'slidevane --help' for more information."}},
        {"decks of one name from different folders, saved flat",
         false,
         [&](SmallDisk&) {
             QDir(decks.path()).mkpath(QStringLiteral("x"));
             QDir(decks.path()).mkpath(QStringLiteral("y"));
             deck(QStringLiteral("x/talk.pptx"), 1);
             deck(QStringLiteral("y/talk.pptx"), 1);
             run("", {outArgument(), decks.path()});
             return QStringList(lines).replaceInStrings(decks.path(), "DECKS");
         },
         {"talk.pptx: Nothing was saved for \"DECKS/y/talk.pptx\": its images would replace those "
          "of \"DECKS/x/talk.pptx\", saved earlier in this job. (" +
              tag + "at line 124)",
          "slidevane: Use --keep-folders to save files of the same name from different folders.",
          "slidevane: 2 files, 1 image written, 1 file failed."}},
        {"a joined image too large for JPEG, and what would fit",
         false,
         [&](SmallDisk&) {
             // Two slides 40000 pixels high stack to 2 * 40000 + 3 = 80003, past JPEG's 65500. At
             // d dpi the stack is 80000 * d / 96 + 3, which fits for d up to 78.
             engine.decks[deck("tall.pptx", 2)].slideSize = QSize(8, 40000);
             run("--joined top-to-bottom", {outArgument(), decks.filePath("tall.pptx")});
             return lines;
         },
         {"tall.pptx: The joined image would be 80,003 pixels high; JPEG allows at most 65,500. "
          "The slide images were kept. It would fit at 78 dpi or less, or with the slides side "
          "by side. (" +
              tags::Powerpoint_CombineImages + "at line 150)",
          "slidevane: 1 file, 2 images written, 1 file failed."}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cause);
        // A 1 MB file system is made for each row, but only the rows that need it are skipped when
        // it cannot be mounted.
        SmallDisk disk(QStringLiteral("1m"));
        if (row.needsDisk && !disk.mounted()) {
            std::cout << "skipped (a small file system needs root and mount): " << row.cause
                      << '\n';
            continue;
        }
        lines.clear();
        QDir(decks.path()).removeRecursively();
        QDir().mkpath(decks.path());
        engine.decks.clear();
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        QStringList expected = row.expected;
        // %1 in every expected line becomes the small file system's path before the comparison.
        expected.replaceInStrings("%1", disk.path());
        EXPECT_EQ(row.told(disk), expected);
    }
}
