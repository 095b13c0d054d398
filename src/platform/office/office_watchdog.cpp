/*
 * A helper thread, started by the constructor, sleeps until the earliest armed deadline or the
 * next memory reading. It then kills the process of each overdue watch, or of each watch whose
 * office reads over its limit, and records why until that watch's guard disarms it. A Guard arms
 * on construction and disarms on destruction, so a caller holds one around a blocking call and
 * asks for the reason afterwards. Separately, track and forget keep each office process's id with
 * a process descriptor, which kill, killAll and fire use to signal it. All of this state lives
 * under one mutex, which only checkMemory lets go of while it reads memory.
 */
#include "platform/office/office_watchdog.h"

#include "platform/office/office_memory.h"
#include "platform/office/office_tunables.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace slidevane {

namespace {

// Through the system calls themselves: the C library's declarations are not C++-ready everywhere.
int openProcess(pid_t process) {
    // The result is -1 when no descriptor can be opened; callers keep that -1 and fall back to
    // signalling by id.
    return static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
}

// With a descriptor, the signal reaches the very process it was opened on, even if its id has
// since been reused; without one, it goes by plain id.
void killProcess(pid_t process, int descriptor) {
    if (descriptor >= 0)
        ::syscall(SYS_pidfd_send_signal, descriptor, SIGKILL, nullptr, 0);
    else
        ::kill(process, SIGKILL);
}

}  // namespace

// thread_ is the last member declared, so every other member is built before run() starts using
// them.
OfficeWatchdog::OfficeWatchdog() : thread_([this] { run(); }) {}

OfficeWatchdog::~OfficeWatchdog() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the thread cannot check the flag and then begin waiting after the
        // notify has already gone by.
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before any descriptor is closed, so the thread's fire() never signals through a
    // closed descriptor.
    thread_.join();
    for (const auto& [process, descriptor] : tracked_) {
        if (descriptor >= 0) ::close(descriptor);
    }
}

void OfficeWatchdog::track(pid_t process) {
    // An id of 0 or below would make kill() signal a process group or every process, so such ids
    // are never tracked.
    if (process <= 0) return;
    const int descriptor = openProcess(process);
    std::lock_guard lock(mutex_);
    // Tracking an id again replaces its entry, and the old descriptor is closed rather than kept.
    if (const auto known = tracked_.find(process); known != tracked_.end()) {
        if (known->second >= 0) ::close(known->second);
        tracked_.erase(known);
    }
    tracked_.emplace(process, descriptor);
    // An office started while the others are being killed goes with them.
    if (killing_) killProcess(process, descriptor);
}

void OfficeWatchdog::forget(pid_t process) {
    std::lock_guard lock(mutex_);
    if (const auto known = tracked_.find(process); known != tracked_.end()) {
        if (known->second >= 0) ::close(known->second);
        tracked_.erase(known);
    }
}

void OfficeWatchdog::kill(pid_t process) {
    std::lock_guard lock(mutex_);
    if (const auto known = tracked_.find(process); known != tracked_.end())
        killProcess(process, known->second);
}

void OfficeWatchdog::killAll(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    // Never cleared, so every later track() kills its process at once.
    killing_ = true;
    std::vector<pollfd> pending;
    for (const auto& [process, descriptor] : tracked_) {
        killProcess(process, descriptor);
        // Processes without a descriptor are signalled but not waited for.
        if (descriptor >= 0) pending.push_back({descriptor, POLLIN, 0});
    }
    // A descriptor turns readable once its process has ended; only then is what it wrote done.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The lock is held for the whole wait, so track, arm, disarm and the watchdog's thread block
    // until this returns.
    while (!pending.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A wait of zero or less signals every process and returns without polling.
        if (left.count() <= 0) break;
        const int ready = ::poll(pending.data(), pending.size(), static_cast<int>(left.count()));
        // After an interruption the loop polls again with the time that is left; any other error
        // ends the wait.
        if (ready < 0 && errno != EINTR) break;
        // Any returned event counts as done, including errors and hang-ups as well as readability.
        std::erase_if(pending, [](const pollfd& p) { return p.revents != 0; });
    }
}

unsigned long OfficeWatchdog::arm(pid_t process, std::chrono::steady_clock::time_point deadline,
                                  MemoryLimit memory) {
    std::shared_ptr<OfficeMemory> reader;
    // A reader exists only for a nonzero limit.
    if (memory.bytes > 0)
        reader = std::make_shared<OfficeMemory>(process, std::move(memory.process));
    unsigned long ticket;
    {
        std::lock_guard lock(mutex_);
        // The first office with a limit is read right away: a call may swell it at once.
        if (reader && !limitsMemory()) nextMemoryCheck_ = std::chrono::steady_clock::now();
        // Tickets start at 1 and each arm takes a new one, so a stale ticket never names a newer
        // watch.
        ticket = ++ticket_;
        armed_.emplace(ticket, Watch{process, deadline, memory.bytes, std::move(reader)});
    }
    wake_.notify_all();
    return ticket;
}

void OfficeWatchdog::disarm(unsigned long ticket) {
    std::lock_guard lock(mutex_);
    // A watch that never fired is still in armed_; one that fired has moved to fired_. Erasing
    // from both covers either case.
    armed_.erase(ticket);
    fired_.erase(ticket);
}

OfficeWatchdog::Reason OfficeWatchdog::reason(unsigned long ticket) const {
    std::lock_guard lock(mutex_);
    const auto fired = fired_.find(ticket);
    return fired == fired_.end() ? Reason::None : fired->second;
}

bool OfficeWatchdog::limitsMemory() const {
    return std::any_of(armed_.begin(), armed_.end(),
                       [](const auto& watch) { return watch.second.memory != nullptr; });
}

// Called with the lock held. A ticket already disarmed or fired is not found and is ignored.
void OfficeWatchdog::fire(unsigned long ticket, Reason reason) {
    const auto watch = armed_.find(ticket);
    if (watch == armed_.end()) return;
    const pid_t process = watch->second.process;
    // The process is a child that has not been reaped yet, so the id is still its own; its
    // descriptor, where it is tracked, makes sure of that.
    if (process > 0) {
        const auto tracked = tracked_.find(process);
        killProcess(process, tracked == tracked_.end() ? -1 : tracked->second);
    }
    // Leaving armed_ here means a watch fires at most once, whichever check reaches it first.
    armed_.erase(watch);
    fired_.emplace(ticket, reason);
}

void OfficeWatchdog::checkMemory(std::unique_lock<std::mutex>& lock) {
    struct Reading {
        unsigned long ticket;
        std::uint64_t limit;
        std::shared_ptr<OfficeMemory> memory;
    };
    std::vector<Reading> readings;
    for (const auto& [ticket, watch] : armed_) {
        // Copying each shared_ptr keeps its reader alive even if the guard disarms while the lock
        // is released.
        if (watch.memory) readings.push_back({ticket, watch.memoryLimit, watch.memory});
    }
    // Reading /proc takes a moment; guards come and go meanwhile. A reader serves one watch,
    // and this thread alone uses it.
    lock.unlock();
    std::vector<unsigned long> over;
    for (const Reading& reading : readings) {
        const std::optional<std::uint64_t> resident = reading.memory->resident();
        if (resident && *resident > reading.limit) over.push_back(reading.ticket);
    }
    lock.lock();
    // fire() skips tickets that were disarmed while the lock was released.
    for (const unsigned long ticket : over) fire(ticket, Reason::OutOfMemory);
}

void OfficeWatchdog::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (armed_.empty()) {
            // With nothing armed, only arm() or the destructor wakes the thread.
            wake_.wait(lock);
            continue;
        }
        auto wakeAt = std::min_element(armed_.begin(), armed_.end(), [](auto& a, auto& b) {
                          return a.second.deadline < b.second.deadline;
                      })->second.deadline;
        const bool memory = limitsMemory();
        if (memory) wakeAt = std::min(wakeAt, nextMemoryCheck_);
        // Woken early by a guard that came or went, it looks again.
        wake_.wait_until(lock, wakeAt);
        if (stopping_) break;
        const auto now = std::chrono::steady_clock::now();
        // Tickets are collected first because fire() erases from armed_, which would break the
        // loop over it.
        std::vector<unsigned long> overdue;
        for (const auto& [ticket, watch] : armed_) {
            if (watch.deadline <= now) overdue.push_back(ticket);
        }
        for (const unsigned long ticket : overdue) fire(ticket, Reason::TimedOut);
        if (memory && now >= nextMemoryCheck_) {
            // The next reading is timed from this wake, not from when the reading ends.
            nextMemoryCheck_ = now + kMemoryInterval;
            checkMemory(lock);
        }
    }
}

OfficeWatchdog::Guard::Guard(OfficeWatchdog& watchdog, pid_t process,
                             std::chrono::milliseconds timeout)
    : Guard(watchdog, process, timeout, MemoryLimit{}) {}

OfficeWatchdog::Guard::Guard(OfficeWatchdog& watchdog, pid_t process,
                             std::chrono::milliseconds timeout, MemoryLimit memory)
    : watchdog_(watchdog),
      ticket_(
          watchdog.arm(process, std::chrono::steady_clock::now() + timeout, std::move(memory))) {}

OfficeWatchdog::Guard::~Guard() {
    watchdog_.disarm(ticket_);
}

OfficeWatchdog::Reason OfficeWatchdog::Guard::reason() const {
    return watchdog_.reason(ticket_);
}

}  // namespace slidevane
