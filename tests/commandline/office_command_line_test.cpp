// The program run from the command line, as a script would: its exit status, its images and
// what it says on standard error. Tests whose names begin with "Office" drive the real office.
#include "support/deck_fixtures.h"
#include "support/suite_decks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane::fixtures;
using slidevane::testing::FourByThreeAndWide;
using slidevane::testing::SuiteDecks;

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QStringList errorLines;
};

// A home of its own for each run's settings; the office's kept profile is shared with the other
// tests. No display and no platform is named, as on a server.
class ProgramRun {
  public:
    ProgramRun() { QDir().mkpath(config()); }

    QString config() const { return home.filePath(QStringLiteral("config")); }
    QString settingsFile() const { return config() + QStringLiteral("/Kestrova.conf"); }

    Outcome run(const QStringList& arguments) const {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(SLIDEVANE_BINARY_DIR "/slidevane"));
        program.setArguments(arguments);
        program.start();
        Outcome result;
        if (!program.waitForStarted() || !program.waitForFinished(300000)) return result;
        result.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
        result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        result.errorLines =
            QString::fromLocal8Bit(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return result;
    }

  private:
    QTemporaryDir home;
};

QStringList written(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QSize sizeOf(const QString& file) {
    return QImage(file).size();
}

}  // namespace

TEST(CommandLineProgram, HelpVersionAndUsageErrorsWithoutStartingAJob) {
    const QString usage =
        QStringLiteral("Usage: slidevane [options] FILE_OR_FOLDER... --output DIR");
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
        {{"talk.pptx", "--output", "/no/such/folder"},
         2,
         "",
         "slidevane: the output folder \"/no/such/folder\" does not exist."},
    };
    const ProgramRun program;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome run = program.run(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.section('\n', 0, 0), QString::fromUtf8(c.out));
        EXPECT_EQ(run.errorLines.value(0), QString::fromUtf8(c.error));
        // Errors name the problem, then the usage.
        if (c.status == 2) {
            EXPECT_EQ(run.errorLines.value(1), usage);
        }
    }
    EXPECT_FALSE(QFile::exists(program.settingsFile()));  // the store is only ever read
}

namespace {

class OfficeCommandLine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { decks = FourByThreeAndWide(); }
    static void TearDownTestSuite() { decks.reset(); }
    static const QString& fourByThree() { return (*decks)[0]; }
    static const QString& wide() { return (*decks)[1]; }

    QString folder() const { return out.path() + QLatin1Char('/'); }

    static inline std::unique_ptr<SuiteDecks> decks;
    QTemporaryDir out;
    ProgramRun program;
};

}  // namespace

TEST_F(OfficeCommandLine, WithoutADisplayEachFileGivesItsImagesAndAFailureIsOneLineEachReport) {
    const QString missing = decks->filePath(QStringLiteral("missing.pptx"));
    const Outcome run =
        program.run({fourByThree(), wide(), missing, QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(written(out.path()),
              (QStringList{"Four by three_Slide1.jpg", "Four by three_Slide2.jpg",
                           "Four by three_Slide3.jpg", "Wide_Slide1.jpg", "Wide_Slide2.jpg",
                           "Wide_Slide3.jpg", "Wide_Slide4.jpg"}));
    EXPECT_EQ(sizeOf(folder() + "Four by three_Slide3.jpg"), QSize(960, 720));
    EXPECT_EQ(sizeOf(folder() + "Wide_Slide3.jpg"), QSize(960, 540));
    // Not a terminal: no progress, only the reports of the missing file (open, count, close).
    const QRegularExpression report(QStringLiteral(
        "^missing\\.pptx: .+ \\(in Pelmora2021/08/31\\.Powerpoint\\.SaveEachSlideAsImage at line "
        "(\\d+)\\)$"));
    QStringList lines;
    for (const QString& line : run.errorLines) {
        const QRegularExpressionMatch match = report.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        lines << match.captured(1);
    }
    EXPECT_EQ(lines, (QStringList{"122", "124", "140"}));
    EXPECT_TRUE(run.errorLines.value(0).contains(QStringLiteral("not found")));
}

TEST_F(OfficeCommandLine, TheResolutionIsTheArgumentsElseTheStoredOneAndTheStoreIsNotWritten) {
    {
        QFile settings(program.settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Slidevane]\nCombo=1\nResolution=300\n");
    }
    const QByteArray stored = [&] {
        QFile f(program.settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    Outcome run = program.run({QStringLiteral("--first"), QStringLiteral("--resolution"),
                               QStringLiteral("150"), fourByThree(), wide(),
                               QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    EXPECT_EQ(written(out.path()), (QStringList{"Four by three_Slide1.jpg", "Wide_Slide1.jpg"}));
    EXPECT_EQ(sizeOf(folder() + "Four by three_Slide1.jpg"), QSize(1500, 1125));
    EXPECT_EQ(sizeOf(folder() + "Wide_Slide1.jpg"), QSize(1500, 844));

    run = program.run({QStringLiteral("--second"), fourByThree(), wide(),
                       QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    EXPECT_EQ(sizeOf(folder() + "Four by three_Slide2.jpg"), QSize(3000, 2250));
    EXPECT_EQ(sizeOf(folder() + "Wide_Slide2.jpg"), QSize(3000, 1688));
    EXPECT_TRUE(run.errorLines.isEmpty());

    QFile after(program.settingsFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), stored);
}

TEST_F(OfficeCommandLine, AFolderIsWalkedForItsPresentationsAndEveryLayoutAndSlideWorks) {
    QTemporaryDir tree;
    QDir().mkpath(tree.filePath(QStringLiteral("older")));
    ASSERT_TRUE(QFile::copy(fourByThree(), tree.filePath(QStringLiteral("Four by three.pptx"))));
    ASSERT_TRUE(QFile::copy(wide(), tree.filePath(QStringLiteral("older/Wide.pptx"))));
    QFile notes(tree.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    Outcome run = program.run({tree.path(), QStringLiteral("--output=") + out.path(),
                               QStringLiteral("--joined"), QStringLiteral("left-to-right")});
    EXPECT_EQ(run.status, 0) << run.errorLines.join('\n').toStdString();
    EXPECT_EQ(written(out.path()), (QStringList{"Four by three.jpg", "Wide.jpg"}));
    EXPECT_EQ(sizeOf(folder() + "Four by three.jpg"), QSize(2880, 720));
    EXPECT_EQ(sizeOf(folder() + "Wide.jpg"), QSize(3840, 540));

    run = program.run({tree.path(), QStringLiteral("--slide"), QStringLiteral("4"),
                       QStringLiteral("--output"), out.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.errorLines,
        QStringList{"Four by three.pptx: no image was written: the presentation has no slide 4."});
    EXPECT_TRUE(QFile::exists(folder() + "Wide_Slide4.jpg"));
    EXPECT_FALSE(QFile::exists(folder() + "Four by three_Slide4.jpg"));
}
