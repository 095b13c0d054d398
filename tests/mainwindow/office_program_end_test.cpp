// The real program ended from outside: nothing of its own stays in the temporary folder and no
// office of its own outlives it.
#include "support/program_environment.h"
#include "support/spin_until.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using slidevane::testing::BuiltProgram;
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

}  // namespace
