// The program run as a script or a person would run it, through the real office: a re-run that
// leaves the decks an earlier run saved (without starting an office when there is nothing to
// draw), the progress line on a terminal, and the progress records for programs.
#include "common/json_path.h"
#include "support/deck_fixtures.h"
#include "support/suite_decks.h"
#include "support/terminal_screen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace slidevane::fixtures;
using slidevane::JsonPath;
using slidevane::testing::ReadTerminal;
using slidevane::testing::SuiteDecks;
using slidevane::testing::TerminalScreen;

namespace {

struct ChildRun {
    int status = -1;
    QByteArray error;       // what it wrote on standard error (on the terminal, with a terminal)
    double cpuSeconds = 0;  // the program's own time, user and system, its children's left out
};

// Runs the program, without a display, its settings in `home`; `more` adds to or replaces the
// environment. With `columns`, standard error (and input and output) is a pseudo-terminal that
// many columns wide.
ChildRun runProgram(const QStringList& arguments, const QString& home,
                    const QMap<QByteArray, QByteArray>& more = {}, int columns = 0) {
    std::vector<std::string> environment;
    const QMap<QByteArray, QByteArray> set = [&] {
        QMap<QByteArray, QByteArray> all = more;
        all.insert("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
        return all;
    }();
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray entryBytes(*entry);
        const QByteArray name = entryBytes.left(entryBytes.indexOf('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
            set.contains(name))
            continue;
        environment.emplace_back(*entry);
    }
    for (auto it = set.begin(); it != set.end(); ++it)
        environment.push_back((it.key() + '=' + it.value()).toStdString());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray program = SLIDEVANE_BINARY_DIR "/slidevane";
    std::vector<QByteArray> argumentBytes{program};
    for (const QString& argument : arguments) argumentBytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes) argv.push_back(argument.data());
    argv.push_back(nullptr);

    ChildRun run;
    int reading = -1;
    pid_t pid = -1;
    if (columns > 0) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        pid = ::forkpty(&reading, nullptr, nullptr, &size);
    } else {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return run;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeEnds[1], STDERR_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        } else {
            ::close(pipeEnds[1]);
            reading = pipeEnds[0];
        }
    }
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) return run;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(reading, buffer, sizeof buffer);
        if (n > 0) {
            run.error.append(buffer, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // the end, or EIO once a terminal's last user has gone
        }
    }
    ::close(reading);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

QStringList linesOf(const QByteArray& said) {
    return QString::fromLocal8Bit(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void setChanged(const QString& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Whether an office was started with `cache` as its cache folder: it keeps its profile there.
bool officeProfileIn(const QString& cache) {
    QDirIterator entries(cache, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        if (entries.next().contains(QStringLiteral("office-profile"))) return true;
    return false;
}

class OfficeResumeAndProgress : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = std::make_unique<SuiteDecks>(QList<std::pair<QString, DeckDesign>>{
            {QStringLiteral("one"), oneSlideDeck()}, {QStringLiteral("four"), deck4x3()}});
    }
    static void TearDownTestSuite() { decks.reset(); }
    static const QString& oneSlide() { return (*decks)[0]; }
    static const QString& threeSlides() { return (*decks)[1]; }

    static inline std::unique_ptr<SuiteDecks> decks;
    QTemporaryDir home;
    QTemporaryDir out;
};

}  // namespace

TEST_F(OfficeResumeAndProgress,
       ASecondRunOverAHundredSavedDecksStartsNoOfficeAndATouchedDeckIsRedrawn) {
    QTemporaryDir tree;
    const time_t hourAgo = std::time(nullptr) - 3600;
    QStringList paths;
    for (int i = 1; i <= 100; ++i) {
        const QString path = tree.filePath(QStringLiteral("deck%1.pptx").arg(i, 3, 10, QChar('0')));
        ASSERT_TRUE(QFile::copy(oneSlide(), path));
        setChanged(path, hourAgo);
        paths << path;
    }
    const QStringList arguments{tree.path(), QStringLiteral("--skip-existing"),
                                QStringLiteral("--output"), out.path()};
    const ChildRun first = runProgram(arguments, home.path());
    ASSERT_EQ(first.status, 0) << first.error.constData();
    EXPECT_EQ(linesOf(first.error), QStringList{"slidevane: 100 files, 100 images written, 0 "
                                                "files failed, 0 skipped."});

    // With a cache folder of its own, an office started would leave its profile there.
    QTemporaryDir cache;
    QTemporaryDir tmp;
    const QMap<QByteArray, QByteArray> fresh{{"XDG_CACHE_HOME", QFile::encodeName(cache.path())},
                                             {"TMPDIR", QFile::encodeName(tmp.path())}};
    const ChildRun again = runProgram(arguments, home.path(), fresh);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(linesOf(again.error), QStringList{"slidevane: 100 files, 0 images written, 0 "
                                                "files failed, 100 skipped."});
    EXPECT_FALSE(officeProfileIn(cache.path()));
    // Measured, not asserted: the program's own time for the whole re-run.
    std::cout << "[ measured ] a re-run over 100 saved decks: " << again.cpuSeconds
              << " s of CPU time (user and system)\n";
    RecordProperty("rerun_cpu_seconds", std::to_string(again.cpuSeconds));

    // A deck changed after its images is drawn again; the others are left.
    const QString image = out.filePath(QStringLiteral("deck042_Slide1.jpg"));
    const QDateTime before = QFileInfo(image).lastModified();
    setChanged(paths[41], std::time(nullptr) + 60);
    const ChildRun touched = runProgram(arguments, home.path(), fresh);
    EXPECT_EQ(touched.status, 0) << touched.error.constData();
    EXPECT_EQ(linesOf(touched.error), QStringList{"slidevane: 100 files, 1 image written, 0 "
                                                  "files failed, 99 skipped."});
    EXPECT_GT(QFileInfo(image).lastModified(), before);
    // The witness itself: this run did start an office.
    EXPECT_TRUE(officeProfileIn(cache.path()));
}

TEST_F(OfficeResumeAndProgress, OnATerminalOneLineIsRedrawnAndTheSummaryStays) {
    const QString missing = out.filePath(QStringLiteral("missing.pptx"));
    QTemporaryDir images;
    const ChildRun run =
        runProgram({oneSlide(), missing, threeSlides(), QStringLiteral("--output"), images.path()},
                   home.path(), {}, 100);
    EXPECT_EQ(run.status, 1);
    const TerminalScreen screen = ReadTerminal(run.error);
    // What stays on the terminal: the report of the missing deck and the summary, whole.
    ASSERT_EQ(screen.lines.size(), 2) << run.error.toStdString();
    EXPECT_TRUE(screen.lines[0].startsWith(QStringLiteral("missing.pptx: ")))
        << run.error.toStdString();
    EXPECT_EQ(screen.lines[1], "slidevane: 3 files, 4 images written, 1 file failed.");
    EXPECT_TRUE(screen.current.isEmpty());
    // What was drawn in place, and no line of it longer than the terminal's width.
    const QRegularExpression field(QStringLiteral(
        "^(\\d)/3 decks  (\\d) images?  \\d+:\\d\\d elapsed(  about \\d+:\\d\\d left)?(  .+)?$"));
    ASSERT_FALSE(screen.drawn.isEmpty());
    for (const QString& drawn : screen.drawn) {
        EXPECT_TRUE(field.match(drawn).hasMatch()) << drawn.toStdString();
        EXPECT_LT(drawn.size(), 100);
    }
    EXPECT_EQ(screen.drawn.first(), "0/3 decks  0 images  0:00 elapsed  one.pptx");
    const QRegularExpressionMatch last = field.match(screen.drawn.last());
    EXPECT_EQ(last.captured(1) + '/' + last.captured(2), "3/4");
    EXPECT_FALSE(run.error.contains("Processing:"));
}

TEST_F(OfficeResumeAndProgress, ProgressRecordsForProgramsAreOneJsonObjectALine) {
    const QString missing = out.filePath(QStringLiteral("missing.pptx"));
    QTemporaryDir images;
    const QStringList arguments{oneSlide(),
                                missing,
                                threeSlides(),
                                QStringLiteral("--progress"),
                                QStringLiteral("json"),
                                QStringLiteral("--skip-existing"),
                                QStringLiteral("--output"),
                                images.path()};
    ASSERT_EQ(
        runProgram({oneSlide(), QStringLiteral("--output"), images.path()}, home.path()).status, 0);
    // On a terminal as well: the records replace the line.
    const ChildRun run = runProgram(arguments, home.path(), {}, 100);
    EXPECT_EQ(run.status, 1);
    const struct {
        QString path;
        const char* status;
        int images;
    } expected[] = {
        {oneSlide(), "skipped", 0}, {missing, "failed", 0}, {threeSlides(), "saved", 3}};
    QList<QJsonObject> records;
    const TerminalScreen screen = ReadTerminal(run.error);
    EXPECT_TRUE(screen.drawn.isEmpty());
    for (const QString& line : screen.lines) {
        if (!line.startsWith(QLatin1Char('{'))) continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        records << document.object();
    }
    ASSERT_EQ(records.size(), 3) << run.error.toStdString();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].value("deck").toInt(), i + 1);
        EXPECT_EQ(records[i].value("decks").toInt(), 3);
        EXPECT_EQ(JsonPath(records[i], QStringLiteral("path")), expected[i].path);
        EXPECT_EQ(records[i].value("status").toString(), expected[i].status);
        EXPECT_EQ(records[i].value("images").toInt(), expected[i].images);
        EXPECT_GE(records[i].value("elapsed").toDouble(), 0.0);
    }
    EXPECT_EQ(screen.lines.last(),
              "slidevane: 3 files, 3 images written, 1 file failed, 1 skipped.");
}
