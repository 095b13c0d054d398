// The watchdog ends only the process whose call overran, also while calls into two offices are
// watched at once.
#include "platform/office/office_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;
using namespace std::chrono_literals;

namespace {

// A child that waits to be killed.
pid_t sleeper() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::pause();
        ::_exit(0);
    }
    return pid;
}

// Whether the child was killed within `wait` (a kill takes a moment to land), reaping it; one
// still running then is killed and reaped, and counts as not killed.
bool wasKilled(pid_t pid, std::chrono::milliseconds wait) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(WatchdogTest, EndsOnlyTheOfficeWhoseCallOverran) {
    OfficeWatchdog watchdog;
    const pid_t slow = sleeper();
    const pid_t quick = sleeper();
    ASSERT_GT(slow, 0);
    ASSERT_GT(quick, 0);
    bool slowFired = false;
    bool quickFired = true;
    {
        // Armed first with the longer deadline: the later, shorter one must still be seen.
        OfficeWatchdog::Guard answered(watchdog, quick, 30s);
        OfficeWatchdog::Guard overran(watchdog, slow, 100ms);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!overran.fired() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        slowFired = overran.fired();
        quickFired = answered.fired();
    }
    EXPECT_TRUE(slowFired);
    EXPECT_FALSE(quickFired);
    EXPECT_TRUE(wasKilled(slow, 10s));
    EXPECT_FALSE(wasKilled(quick, 200ms));
}

TEST(WatchdogTest, AGuardThatGoesInTimeKillsNothing) {
    OfficeWatchdog watchdog;
    const pid_t pid = sleeper();
    ASSERT_GT(pid, 0);
    { OfficeWatchdog::Guard guard(watchdog, pid, 200ms); }
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(wasKilled(pid, 200ms));
}

}  // namespace
