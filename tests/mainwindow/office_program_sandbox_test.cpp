// The real program and the sandbox of its office: the office dies with the program however the
// program ends, and without bubblewrap the program says so in one line and works as before.
#include "platform/office/running_offices.h"
#include "support/process_ended.h"
#include "support/program_environment.h"
#include "support/spin_until.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The program with a home, cache and temporary folder of its own.
class OfficeProgramSandbox : public ::testing::Test {
  protected:
    // Whether the program started.
    bool start(const QString& path) {
        QProcessEnvironment env = ProgramEnvironment(home.path(), tmp.path());
        env.insert(QStringLiteral("PATH"), path);
        program.setProcessEnvironment(env);
        program.setProgram(BuiltProgram());
        program.start();
        return program.waitForStarted() && program.processId() > 0;
    }
    // The program's office, once it runs (the window's start-up starts it).
    qint64 office() {
        qint64 pid = 0;
        if (program.processId() <= 0) return 0;
        spinUntil(
            [&] {
                pid = FindOfficeBelow(QStringLiteral("/proc"), program.processId());
                return pid != 0;
            },
            60000);
        return pid;
    }
    ~OfficeProgramSandbox() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    QTemporaryDir home;
    QTemporaryDir tmp;
    QProcess program;
};

TEST_F(OfficeProgramSandbox, AKilledProgramTakesItsSandboxedOfficeWithIt) {
    ASSERT_TRUE(start(qEnvironmentVariable("PATH")));
    const qint64 pid = office();
    ASSERT_NE(pid, 0);
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_TRUE(spinUntil([&] { return processEnded(pid); }, 10000));
}

TEST_F(OfficeProgramSandbox, WithoutBubblewrapOneLineSaysSoAndTheOfficeStillRuns) {
    // A search path without bwrap, with what else the program may start.
    QTemporaryDir bin;
    for (const char* tool : {"sh", "true"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(tool));
        if (!found.isEmpty()) QFile::link(found, bin.filePath(QLatin1String(tool)));
    }
    ASSERT_TRUE(start(bin.path()));
    const qint64 pid = office();
    ASSERT_NE(pid, 0);
    const auto network = [](qint64 process) {
        char target[128] = {};
        const QByteArray link = QStringLiteral("/proc/%1/ns/net").arg(process).toLocal8Bit();
        return ::readlink(link.constData(), target, sizeof target - 1) > 0 ? QByteArray(target)
                                                                           : QByteArray();
    };
    EXPECT_EQ(network(pid), network(::getpid()));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    const QStringList notices = QString::fromLocal8Bit(program.readAllStandardError())
                                    .split(QLatin1Char('\n'))
                                    .filter(QStringLiteral("the office runs without a sandbox"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("bubblewrap"))) << notices[0].toStdString();
}

}  // namespace
