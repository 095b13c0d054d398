// Only a start that failed through the office's own doing counts against its kept profile: an
// office killed from outside or crashed while it started says nothing of the profile.
#include "platform/office/office_process.h"
#include "platform/office/office_profiles.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using namespace slidevane;

namespace {

TEST(ProfileFault, OnlyAStartTheOfficeEndedItselfOrThatWouldNotAnswerBlamesTheProfile) {
    using Reason = OfficeWatchdog::Reason;
    // Each FailedStart holds the watchdog's reason, a flag that is true in the cases where the
    // process had ended, and the signal that ended it, with 0 for none.
    const struct {
        const char* name;
        FailedStart start;
        bool atFault;
    } cases[] = {
        {"exited on its own", {Reason::None, true, 0}, true},
        {"ran, but would not be set up", {Reason::None, false, 0}, true},
        {"did not answer in time", {Reason::TimedOut, false, 0}, true},
        {"ended by the watchdog for its time", {Reason::TimedOut, true, SIGKILL}, true},
        {"killed from outside", {Reason::None, true, SIGKILL}, false},
        {"terminated from outside", {Reason::None, true, SIGTERM}, false},
        {"crashed", {Reason::None, true, SIGSEGV}, false},
        {"aborted", {Reason::None, true, SIGABRT}, false},
        {"ended for its memory", {Reason::OutOfMemory, true, SIGKILL}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected outcomes: signals from outside, crashes and a kill for memory do not blame the
        // profile. A timeout does blame it, even when the watchdog's own SIGKILL ended the
        // process.
        EXPECT_EQ(ProfileMayBeAtFault(c.start), c.atFault);
    }
}

TEST(ProfileFault, TheSignalThatEndedAProcessIsReadAlsoThroughASandboxsExitCode) {
    const struct {
        const char* script;
        int signal;
    } cases[] = {
        {"exit 0", 0},
        {"exit 77", 0},
        {"kill -KILL $$", SIGKILL},
        {"kill -SEGV $$", SIGSEGV},
        // What a sandbox around a killed office exits with.
        {"exit 137", SIGKILL},
        {"exit 134", SIGABRT},
    };
    // Exit codes 137 and 134 are 128 plus SIGKILL and SIGABRT. They are expected to read as those
    // signals, while an ordinary code such as 77 reads as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        OfficeProcess process;
        QString error;
        // The shell gets the test's full environment, so it finds kill and its other usual tools.
        ASSERT_TRUE(process.start(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QLatin1String(c.script)},
                                  QProcessEnvironment::systemEnvironment().toStringList(), &error))
            << error.toStdString();
        while (process.running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The process has stopped running but is not yet reaped. At that point endingSignal tells
        // the signal, or 0 for a normal exit.
        EXPECT_EQ(process.endingSignal(), std::optional<int>(c.signal));
        process.waitForExit(std::chrono::seconds(5));
        // Once waitForExit has reaped the process, there is no ending signal left to tell.
        EXPECT_EQ(process.endingSignal(), std::nullopt);
    }
}

}  // namespace
