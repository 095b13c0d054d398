// The command line: what the arguments ask for, and the job it runs on the scriptable
// application.
#include "commandline/command_line.h"
#include "commandline/command_line_job.h"
#include "commandline/console_prompts.h"
#include "common/location_tags.h"
#include "common/procedure.h"
#include "export/image_resolution.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

using Action = CommandLine::Action;
using Save = CommandLineJobRequest::Save;

QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

TEST(CommandLineArguments, WhatTheyAskFor) {
    const struct {
        const char* arguments;
        Action action;
        Save save;
        qint16 slide;
        qint16 layout;
        int resolution;  // 0: none given
        const char* extension;
        QStringList inputs;
        const char* output;
    } cases[] = {
        {"a.pptx --output out", Action::Run, Save::EachSlide, 0, 1, 0, "ppt*", {"a.pptx"}, "out"},
        {"--output out a.pptx b.ppt dir",
         Action::Run,
         Save::EachSlide,
         0,
         1,
         0,
         "ppt*",
         {"a.pptx", "b.ppt", "dir"},
         "out"},
        {"--each a --output=out", Action::Run, Save::EachSlide, 0, 1, 0, "ppt*", {"a"}, "out"},
        {"a --first --output o", Action::Run, Save::FirstSlide, 0, 1, 0, "ppt*", {"a"}, "o"},
        {"a --second --output o", Action::Run, Save::SecondSlide, 0, 1, 0, "ppt*", {"a"}, "o"},
        {"a --slide 7 --output o", Action::Run, Save::OneSlide, 7, 1, 0, "ppt*", {"a"}, "o"},
        {"a --slide=32767 --output o",
         Action::Run,
         Save::OneSlide,
         32767,
         1,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --joined top-to-bottom --output o",
         Action::Run,
         Save::AllSlidesJoined,
         0,
         1,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --joined left-to-right --output o",
         Action::Run,
         Save::AllSlidesJoined,
         0,
         2,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --resolution 300 --output o",
         Action::Run,
         Save::EachSlide,
         0,
         1,
         300,
         "ppt*",
         {"a"},
         "o"},
        {"a --extension odp --output o", Action::Run, Save::EachSlide, 0, 1, 0, "odp", {"a"}, "o"},
        {"--output o -- --first -x.pptx",
         Action::Run,
         Save::EachSlide,
         0,
         1,
         0,
         "ppt*",
         {"--first", "-x.pptx"},
         "o"},
        {"--first --first a --output o",
         Action::Run,
         Save::FirstSlide,
         0,
         1,
         0,
         "ppt*",
         {"a"},
         "o"},
        {"a --output o --help", Action::Help, Save::EachSlide, 0, 1, 0, "ppt*", {"a"}, ""},
        {"--version", Action::Version, Save::EachSlide, 0, 1, 0, "ppt*", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        ASSERT_EQ(line.action, c.action) << line.problem.toStdString();
        if (c.action != Action::Run) continue;
        EXPECT_EQ(line.job.save, c.save);
        if (c.save == Save::OneSlide) {
            EXPECT_EQ(line.job.slide, c.slide);
        }
        if (c.save == Save::AllSlidesJoined) {
            EXPECT_EQ(line.job.imageLayout, c.layout);
        }
        EXPECT_EQ(line.job.resolution.value_or(0), c.resolution);
        EXPECT_EQ(line.job.extension, QString::fromLatin1(c.extension));
        EXPECT_EQ(line.job.inputs, c.inputs);
        EXPECT_EQ(line.job.outputFolder, QString::fromLatin1(c.output));
    }
}

TEST(CommandLineArguments, TheOfficeCountIsTheMachinesUnlessGiven) {
    EXPECT_EQ(ParseCommandLine({"a", "--output", "o"}).job.offices, 0);
    EXPECT_EQ(ParseCommandLine({"a", "--output", "o", "--offices", "3"}).job.offices, 3);
    EXPECT_EQ(ParseCommandLine({"a", "--offices=1", "--output", "o"}).job.offices, 1);
}

TEST(CommandLineArguments, UsageErrorsNameTheProblem) {
    const struct {
        const char* arguments;
        const char* problem;
    } cases[] = {
        {"a.pptx", "the output folder is missing (--output DIR)."},
        {"--output o", "no presentation file or folder was given."},
        {"a --output", "--output needs a value."},
        {"a --output o --frist", "unknown option --frist."},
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
        {"a --output o --offices 0",
         "--offices needs a number of offices from 1 to 32, not \"0\"."},
        {"a --output o --offices=many",
         "--offices needs a number of offices from 1 to 32, not \"many\"."},
        {"a --output o --first=yes", "--first takes no value."},
        {"a --output o --extension=", "--extension needs an extension."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(words(c.arguments));
        EXPECT_EQ(line.action, Action::UsageError);
        EXPECT_EQ(line.problem, QString::fromUtf8(c.problem));
    }
    EXPECT_TRUE(CommandLineUsage().startsWith(
        QStringLiteral("Usage: slidevane [options] FILE_OR_FOLDER... --output DIR\n")));
}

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
    EXPECT_EQ(prompts.reports(), 1);
    EXPECT_EQ(prompts.input(QStringLiteral("Enter X: "), QString(), QString()), std::nullopt);
}

namespace {

// The job on the scriptable application, writing into a fresh output folder.
class CommandLineJobTest : public ::testing::Test {
  protected:
    QString deck(const QString& name, int slides) {
        const QString path = decks.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        engine.decks[path] = FakeDeck{slides, QSize(64, 48), std::nullopt};
        return path;
    }
    int run(const char* arguments, const QStringList& files) {
        CommandLine line = ParseCommandLine(words(arguments) << files);
        EXPECT_EQ(line.action, Action::Run) << line.problem.toStdString();
        return RunCommandLineJob({{engine, clipboard, prompts, fs, events},
                                  prompts,
                                  [this](const QString& l) { lines << l; },
                                  progressShown},
                                 line.job);
    }
    QStringList written() const {
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString outArgument() const { return QStringLiteral("--output=") + out.path(); }

    QTemporaryDir decks;
    QTemporaryDir out;
    MemoryClipboard clipboard;
    FakeEngine engine{clipboard};
    QStringList lines;
    ConsolePrompts prompts{[this](const QString& l) { lines << l; }};
    LocalFileSystem fs;
    FakeEventLoop events;
    bool progressShown = false;
};

}  // namespace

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
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        lines.clear();
        EXPECT_EQ(run(c.option, {outArgument(), talk, one}), c.status);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_EQ(QImage(out.filePath("Talk.v2.jpg")).size(), QSize(64, 3 * 48 + 3));
}

TEST_F(CommandLineJobTest, FailuresAreReportedOneLineEachAndTheJobGoesOn) {
    const QString good = deck(QStringLiteral("good.pptx"), 1);
    const QString missing = decks.filePath(QStringLiteral("missing.pptx"));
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
    EXPECT_EQ(run("--verbose", {outArgument(), missing, decks.filePath("broken.pptx"), good}), 1);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("missing.pptx: Cannot open ") + missing +
                            QStringLiteral(" (in Pelmora2021/08/31.Powerpoint."
                                           "SaveEachSlideAsImage at line 122)"));
    EXPECT_EQ(lines[3], QStringLiteral("broken.pptx: the file is damaged (in Pelmora2021/08/31."
                                       "Powerpoint.SaveEachSlideAsImage at line 122)"));
    EXPECT_EQ(lines[6], "slidevane: 3 files, 1 image written, 2 files failed.");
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
    Q_UNUSED(a);
    Q_UNUSED(b);
    Q_UNUSED(c);
}

TEST_F(CommandLineJobTest, AFolderWithoutPresentationsIsNoFilesAddedWithTheExtensionUsed) {
    QTemporaryDir folder;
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
    EXPECT_TRUE(engine.log.isEmpty());
}

TEST_F(CommandLineJobTest, AMissingOutputFolderIsMadeWithItsParents) {
    const QString talk = deck(QStringLiteral("talk.pptx"), 1);
    const QString nested = out.filePath(QStringLiteral("a/b/c"));
    EXPECT_EQ(run("", {QStringLiteral("--output=") + nested + QStringLiteral("/"), talk}), 0);
    EXPECT_EQ(QDir(nested).entryList(QDir::Files), QStringList{"talk_Slide1.jpg"});
}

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
                           "folder.\nUsage: slidevane")
                .arg(output, out.filePath(QString::fromUtf8(c.blocker)))))
            << lines[0].toStdString();
    }
    EXPECT_TRUE(engine.log.isEmpty());
    EXPECT_EQ(written(), QStringList{"plain"});
}

TEST_F(CommandLineJobTest, ProgressIsShownOnlyWhenAsked) {
    const QString a = deck(QStringLiteral("a.pptx"), 1);
    const QString b = deck(QStringLiteral("50%2 off.pptx"), 1);
    const QString summary = "slidevane: 2 files, 2 images written, 0 files failed.";
    EXPECT_EQ(run("", {outArgument(), a, b}), 0);
    EXPECT_EQ(lines, QStringList{summary});
    lines.clear();
    progressShown = true;
    EXPECT_EQ(run("", {outArgument(), a, b}), 0);
    EXPECT_EQ(lines, (QStringList{"Processing: a.pptx (1/2)", "Processing: 50%2 off.pptx (2/2)",
                                  summary}));
}

TEST_F(CommandLineJobTest, TheResolutionComesFromTheArgumentsElseIs96Dpi) {
    const QString a = deck(QStringLiteral("a.pptx"), 1);
    const struct {
        const char* option;
        QSize size;
    } cases[] = {
        {"", {64, 48}},
        {"--resolution 150", {100, 75}},
        {"--resolution 600", {400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(run(c.option, {outArgument(), a}), 0);
        EXPECT_EQ(QImage(out.filePath("a_Slide1.jpg")).size(), c.size);
    }
}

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
        engine.expected.clear();
        EXPECT_EQ(run(c.option, {outArgument(), b, a}), 0);
        ASSERT_EQ(engine.expected.size(), 1);
        EXPECT_EQ(engine.expected[0].first, (QStringList{b, a}));
        EXPECT_EQ(engine.expected[0].second, c.slide);
    }
}

TEST_F(CommandLineJobTest, DecksOfOneBaseNameGiveOneLineOrSaveIntoTheirOwnFolders) {
    QDir(decks.path()).mkpath(QStringLiteral("a/deep"));
    QDir(decks.path()).mkpath(QStringLiteral("b"));
    const QString first = deck(QStringLiteral("talk.ppt"), 1);  // walked first
    deck(QStringLiteral("a/deep/talk.pptx"), 2);
    const QString second = deck(QStringLiteral("b/talk.pptx"), 3);  // before a/deep

    // Without --keep-folders the later ones would overwrite the first one's images.
    EXPECT_EQ(run("", {outArgument(), decks.path()}), 1);
    EXPECT_EQ(written(), QStringList{"talk_Slide1.jpg"});
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("talk.pptx: Nothing was saved for \"") + second +
                            "\": its images would replace those of \"" + first +
                            "\", saved earlier in this job. (in Pelmora2021/08/31.Powerpoint."
                            "SaveEachSlideAsImage at line 124)");
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("talk.pptx: Nothing was saved for")));
    EXPECT_EQ(lines[2], "slidevane: 3 files, 1 image written, 2 files failed.");

    // With it, each deck's images go to its own sub-folder.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    lines.clear();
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
