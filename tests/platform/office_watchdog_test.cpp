// The watchdog ends only the process whose call overran, or that outgrew its memory limit, also
// while calls into two offices are watched at once, and says which it was.
#include "platform/office/office_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

// Touches `size` bytes of fresh memory, `step` at a time, a step every 10 ms: about as fast as
// an office reading a deck that swells.
void grow(std::uint64_t size, std::uint64_t step) {
    for (std::uint64_t held = 0; held < size; held += step) {
        void* block =
            ::mmap(nullptr, step, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) break;
        std::memset(block, 1, step);
        ::usleep(10000);
    }
}

// A child that grows to `size` and then waits to be killed. With `nested`, it is a sandbox
// around the one that grows, a process named like the office, as bubblewrap is around the office.
pid_t grower(std::uint64_t size, bool nested) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!nested || ::fork() == 0) {
        // Goes with the sandbox, as the office does.
        if (nested) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::prctl(PR_SET_NAME, "soffice.bin");
        grow(size, 8 * kMiB);
    }
    ::pause();
    ::_exit(0);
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

namespace {

// Waits until the guard fired or `wait` passed, and says why it fired.
OfficeWatchdog::Reason reasonWithin(const OfficeWatchdog::Guard& guard,
                                    std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!guard.fired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return guard.reason();
}

TEST(WatchdogTest, EndsAnOfficeThatOutgrowsItsMemoryLimitAndSaysSo) {
    using Reason = OfficeWatchdog::Reason;
    struct Case {
        const char* what;
        std::uint64_t grows;
        std::uint64_t limit;
        bool nested;
        // How long the guard is given: long enough for the growth to pass the limit several
        // times over, or to show that a steady process stays.
        std::chrono::milliseconds watched;
        Reason reason;
    };
    const Case cases[] = {
        {"grows past the limit", 1024 * kMiB, 160 * kMiB, false, 20s, Reason::OutOfMemory},
        {"grows past it in its sandbox", 1024 * kMiB, 160 * kMiB, true, 20s, Reason::OutOfMemory},
        {"stays below the limit", 32 * kMiB, 512 * kMiB, true, 1500ms, Reason::None},
        {"no limit", 256 * kMiB, 0, false, 1500ms, Reason::None},
    };
    OfficeWatchdog watchdog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = grower(c.grows, c.nested);
        ASSERT_GT(pid, 0);
        Reason reason;
        {
            OfficeWatchdog::Guard guard(watchdog, pid, 60s,
                                        OfficeWatchdog::MemoryLimit{c.limit, "soffice.bin"});
            reason = reasonWithin(guard, c.watched);
        }
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(wasKilled(pid, c.reason == Reason::None ? 200ms : 10s), c.reason != Reason::None);
    }
}

TEST(WatchdogTest, ACallThatOverrunsIsTimedOutNotOutOfMemory) {
    OfficeWatchdog watchdog;
    const pid_t pid = grower(16 * kMiB, false);
    ASSERT_GT(pid, 0);
    OfficeWatchdog::Reason reason;
    {
        OfficeWatchdog::Guard guard(watchdog, pid, 300ms,
                                    OfficeWatchdog::MemoryLimit{512 * kMiB, "soffice.bin"});
        reason = reasonWithin(guard, 10s);
    }
    EXPECT_EQ(reason, OfficeWatchdog::Reason::TimedOut);
    EXPECT_TRUE(wasKilled(pid, 10s));
}

}  // namespace
