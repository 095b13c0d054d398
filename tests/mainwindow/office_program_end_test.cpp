// The real program ended from outside: nothing of its own stays in the temporary folder and no
// office of its own outlives it.
#include "support/process_ended.h"
#include "support/program_environment.h"
#include "support/spin_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using slidevane::testing::BuiltProgram;
using slidevane::testing::processEnded;
using slidevane::testing::ProcessIds;
using slidevane::testing::ProgramEnvironment;
using slidevane::testing::spinUntil;

namespace {

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(OfficeProgramEnd, EndedBySignalTheProgramLeavesNothingBehind) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        QTemporaryDir tmp;
        QProcess program;
        program.setProcessEnvironment(ProgramEnvironment(home.path(), tmp.path()));
        program.setProgram(BuiltProgram());
        program.start();
        ASSERT_TRUE(program.waitForStarted());
        // The start-up check starts the office, whose folder then stands in the temporary folder.
        ASSERT_TRUE(spinUntil([&] { return !entries(tmp.path()).isEmpty(); }, 60000));
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 128 + signal);
        EXPECT_EQ(entries(tmp.path()), QStringList());
    }
}

// The processes not ended that have `marker` in their command line or environment: the
// program's offices, their sandboxes and whatever keeps them.
QList<qint64> liveMarked(const QByteArray& marker) {
    QList<qint64> found;
    for (const qint64 pid : ProcessIds()) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        const QByteArray words = command.open(QIODevice::ReadOnly) ? command.readAll() : "";
        const QByteArray names = environment.open(QIODevice::ReadOnly) ? environment.readAll() : "";
        if ((words.contains(marker) || names.contains(marker)) && !processEnded(pid))
            found.append(pid);
    }
    return found;
}

// The processes below `pid`, from the kernel's lists of each thread's children.
QList<qint64> descendants(qint64 pid) {
    QList<qint64> found;
    QList<qint64> ahead{pid};
    while (!ahead.isEmpty()) {
        const qint64 parent = ahead.takeFirst();
        const QString tasks = QStringLiteral("/proc/%1/task").arg(parent);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
            if (!children.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& child : children.readAll().split(' ')) {
                if (const qint64 id = child.trimmed().toLongLong(); id > 0) {
                    found.append(id);
                    ahead.append(id);
                }
            }
        }
    }
    return found;
}

// Whether a process below `program` starts the office (or its sandbox) on the profile whose
// path ends with `profileEnd`.
bool officeStarts(qint64 program, const QByteArray& profileEnd) {
    for (const qint64 pid : descendants(program)) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains(profileEnd + '\0'))
            return true;
    }
    return false;
}

// The window starts two offices in the background as it opens. A program killed while one of
// them is being started (its sandbox still setting itself up, a few milliseconds) leaves none
// of its processes running. Where in those milliseconds the end lands is chance; the rounds
// try it at several.
TEST(OfficeProgramEnd, KilledAsAnOfficeStartsTheProgramLeavesNoOfficeRunning) {
    for (const QByteArray& profile :
         {QByteArray("/office-profile-2"), QByteArray("/office-profile")}) {
        for (const int delay : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) {
            SCOPED_TRACE(profile.toStdString() + ", killed after " + std::to_string(delay) + " ms");
            QTemporaryDir home;
            QTemporaryDir tmp;
            const QByteArray marker = QFile::encodeName(home.path());
            QProcess program;
            program.setProcessEnvironment(ProgramEnvironment(home.path(), tmp.path()));
            program.setProgram(BuiltProgram());
            program.start();
            ASSERT_TRUE(program.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            while (!officeStarts(program.processId(), profile) && waited.elapsed() < 60000) {
            }
            const bool seen = waited.elapsed() < 60000;
            QThread::usleep(static_cast<unsigned long>(delay) * 1000);
            ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
            ASSERT_TRUE(program.waitForFinished(30000));
            ASSERT_TRUE(seen) << "no office started";
            spinUntil([&] { return liveMarked(marker).isEmpty(); }, 10000);
            const QList<qint64> left = liveMarked(marker);
            EXPECT_EQ(left, QList<qint64>());
            for (const qint64 pid : left) ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
}

}  // namespace
