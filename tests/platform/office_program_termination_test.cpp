// The real program ended from outside while its thread waits for an office that does not answer:
// it still ends within two seconds of the signal, with its offices and sandboxes gone and nothing
// of its own left in the temporary folder. And a kept profile it cannot use costs one line, not
// every deck.
#include "support/deck_fixtures.h"
#include "support/process_ended.h"
#include "support/spin_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace slidevane::fixtures;
using slidevane::testing::ProcessIds;
using slidevane::testing::spinUntil;

namespace {

struct Running {
    qint64 pid;
    QByteArray program;  // the first word of its command line
};

// The processes that have `marker` in their command line or environment and have not ended.
QList<Running> processesMarkedWith(const QByteArray& marker) {
    QList<Running> found;
    for (const qint64 pid : ProcessIds()) {
        const QString folder = QStringLiteral("/proc/%1/").arg(pid);
        QFile status(folder + QStringLiteral("status"));
        if (!status.open(QIODevice::ReadOnly) || status.readAll().contains("State:\tZ")) continue;
        QFile command(folder + QStringLiteral("cmdline"));
        QFile environment(folder + QStringLiteral("environ"));
        const QByteArray words = command.open(QIODevice::ReadOnly) ? command.readAll() : "";
        const QByteArray names = environment.open(QIODevice::ReadOnly) ? environment.readAll() : "";
        if (words.contains(marker) || names.contains(marker))
            found.append({pid, words.left(words.indexOf('\0'))});
    }
    return found;
}

QList<qint64> officesOf(const QList<Running>& processes) {
    QList<qint64> offices;
    for (const Running& process : processes) {
        if (process.program.endsWith("soffice.bin")) offices.append(process.pid);
    }
    return offices;
}

// The program on one deck, with a home, cache, runtime and temporary folder under one folder of
// the test's own, whose name marks every process of the run.
class OfficeProgramTermination : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = new QTemporaryDir;
        // Enough slides that the job is still at work when it is ended.
        manySlides = new QString(buildDeck(decks->path(), QStringLiteral("many"),
                                           benchmarkDeck(40, 3), DeckFormat::Pptx));
    }
    static void TearDownTestSuite() {
        delete manySlides;
        delete decks;
    }

    OfficeProgramTermination() {
        for (const char* folder : {"home", "cache", "runtime", "tmp", "out"})
            QDir(root.path()).mkpath(QLatin1String(folder));
        // Qt takes a runtime folder only when it is its user's alone.
        QFile::setPermissions(folder("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~OfficeProgramTermination() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        for (const Running& process : processesMarkedWith(marker())) {
            ::kill(static_cast<pid_t>(process.pid), SIGCONT);
            ::kill(static_cast<pid_t>(process.pid), SIGKILL);
        }
    }

    QString folder(const char* name) const { return root.filePath(QLatin1String(name)); }
    QByteArray marker() const { return QFile::encodeName(root.path()); }

    // No deck: the window, whose offices start in the background and wait for a job.
    bool start(const QString& deck) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("home") + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("runtime"));
        env.insert(QStringLiteral("TMPDIR"), folder("tmp"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(SLIDEVANE_BINARY_DIR "/slidevane"));
        program.setArguments(deck.isEmpty()
                                 ? QStringList()
                                 : QStringList{deck, QStringLiteral("--output"), folder("out")});
        program.start();
        return program.waitForStarted();
    }

    QStringList entries(const char* name) const {
        return QDir(folder(name))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    static QTemporaryDir* decks;
    static QString* manySlides;
    QTemporaryDir root;
    QProcess program;
};

QTemporaryDir* OfficeProgramTermination::decks = nullptr;
QString* OfficeProgramTermination::manySlides = nullptr;

TEST_F(OfficeProgramTermination, ASignalEndsTheProgramWithinTwoSecondsWhateverTheOfficeDoes) {
    enum class Moment { OfficeStoppedMidJob, OfficeStarting, WindowOfficesStopped };
    const struct {
        int signal;
        Moment moment;
    } cases[] = {
        {SIGTERM, Moment::OfficeStoppedMidJob},
        {SIGINT, Moment::OfficeStoppedMidJob},
        // The program's thread waits for the office to answer its pipe.
        {SIGHUP, Moment::OfficeStarting},
        // The loop runs, but the orderly end waits for offices that do not answer.
        {SIGTERM, Moment::WindowOfficesStopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "signal " << c.signal << ", moment " << static_cast<int>(c.moment));
        QDir(folder("out")).removeRecursively();
        QDir(root.path()).mkpath(QStringLiteral("out"));
        ASSERT_TRUE(start(c.moment == Moment::WindowOfficesStopped ? QString() : *manySlides));
        if (c.moment == Moment::WindowOfficesStopped) {
            // Both offices up and past their warm-up drawing.
            ASSERT_TRUE(spinUntil(
                [&] { return officesOf(processesMarkedWith(marker())).size() >= 2; }, 60000));
            QThread::msleep(3000);
            for (const qint64 office : officesOf(processesMarkedWith(marker())))
                ::kill(static_cast<pid_t>(office), SIGSTOP);
        } else if (c.moment == Moment::OfficeStoppedMidJob) {
            // Mid-way: some images are written, and the office is told to stop at once.
            ASSERT_TRUE(spinUntil(
                [&] {
                    return entries("out").size() >= 2 &&
                           !officesOf(processesMarkedWith(marker())).isEmpty();
                },
                120000));
            for (const qint64 office : officesOf(processesMarkedWith(marker())))
                ::kill(static_cast<pid_t>(office), SIGSTOP);
            QThread::msleep(300);
        } else {
            ASSERT_TRUE(spinUntil(
                [&] { return !officesOf(processesMarkedWith(marker())).isEmpty(); }, 60000));
        }
        ASSERT_EQ(program.state(), QProcess::Running) << "the job ended before the signal";

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_LT(sinceSignal.elapsed(), 2000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + c.signal)
            << program.readAllStandardError().toStdString();

        // The killed offices and sandboxes take a moment to be gone from the process table.
        spinUntil([&] { return processesMarkedWith(marker()).isEmpty(); },
                  2000 - sinceSignal.elapsed());
        for (const Running& left : processesMarkedWith(marker()))
            ADD_FAILURE() << "left running: " << left.pid << " " << left.program.constData();
        EXPECT_EQ(entries("tmp"), QStringList());
        // What is in the output folder are complete images.
        for (const QString& image : entries("out")) {
            EXPECT_TRUE(image.endsWith(QLatin1String(".jpg"))) << image.toStdString();
            EXPECT_FALSE(QImage(folder("out") + QLatin1Char('/') + image).isNull())
                << image.toStdString();
        }
    }
}

TEST_F(OfficeProgramTermination, AKeptProfileThatIsAFileCostsOneLineAndTheDeckIsSaved) {
    const QString cache = folder("cache") + QStringLiteral("/Kestrova/Slidevane");
    ASSERT_TRUE(QDir().mkpath(cache));
    QFile blocker(cache + QStringLiteral("/office-profile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ASSERT_TRUE(start(buildDeck(root.path(), QStringLiteral("four"), deck4x3(), DeckFormat::Pptx)));
    ASSERT_TRUE(program.waitForFinished(180000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(entries("out").size(), 3);
    const QStringList lines = QString::fromLocal8Bit(program.readAllStandardError())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The one line, then the job's summary.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("Slidevane: the kept office profile")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("not a folder"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QLatin1String("slidevane: 1 file, 3 images written, 0 files failed."));
}

}  // namespace
