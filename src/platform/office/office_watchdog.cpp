#include "platform/office/office_watchdog.h"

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
    return static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
}

void killProcess(pid_t process, int descriptor) {
    if (descriptor >= 0)
        ::syscall(SYS_pidfd_send_signal, descriptor, SIGKILL, nullptr, 0);
    else
        ::kill(process, SIGKILL);
}

}  // namespace

OfficeWatchdog::OfficeWatchdog() : thread_([this] { run(); }) {}

OfficeWatchdog::~OfficeWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (const auto& [process, descriptor] : tracked_) {
        if (descriptor >= 0) ::close(descriptor);
    }
}

void OfficeWatchdog::track(pid_t process) {
    if (process <= 0) return;
    const int descriptor = openProcess(process);
    std::lock_guard lock(mutex_);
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

void OfficeWatchdog::killAll(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    killing_ = true;
    std::vector<pollfd> pending;
    for (const auto& [process, descriptor] : tracked_) {
        killProcess(process, descriptor);
        if (descriptor >= 0) pending.push_back({descriptor, POLLIN, 0});
    }
    // A descriptor turns readable once its process has ended; only then is what it wrote done.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!pending.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const int ready = ::poll(pending.data(), pending.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        std::erase_if(pending, [](const pollfd& p) { return p.revents != 0; });
    }
}

unsigned long OfficeWatchdog::arm(pid_t process, std::chrono::steady_clock::time_point deadline) {
    unsigned long ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = ++ticket_;
        armed_.emplace(ticket, Watch{process, deadline});
    }
    wake_.notify_all();
    return ticket;
}

void OfficeWatchdog::disarm(unsigned long ticket) {
    std::lock_guard lock(mutex_);
    armed_.erase(ticket);
    fired_.erase(ticket);
}

bool OfficeWatchdog::fired(unsigned long ticket) const {
    std::lock_guard lock(mutex_);
    return fired_.contains(ticket);
}

void OfficeWatchdog::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (armed_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto next = std::min_element(armed_.begin(), armed_.end(), [](auto& a, auto& b) {
            return a.second.deadline < b.second.deadline;
        });
        const unsigned long ticket = next->first;
        const Watch watch = next->second;
        if (wake_.wait_until(lock, watch.deadline) == std::cv_status::timeout && !stopping_ &&
            armed_.contains(ticket)) {
            // The process is a child that has not been reaped yet, so the id is still its own.
            if (watch.process > 0) ::kill(watch.process, SIGKILL);
            armed_.erase(ticket);
            fired_.insert(ticket);
        }
    }
}

OfficeWatchdog::Guard::Guard(OfficeWatchdog& watchdog, pid_t process,
                             std::chrono::milliseconds timeout)
    : watchdog_(watchdog),
      ticket_(watchdog.arm(process, std::chrono::steady_clock::now() + timeout)) {}

OfficeWatchdog::Guard::~Guard() {
    watchdog_.disarm(ticket_);
}

bool OfficeWatchdog::Guard::fired() const {
    return watchdog_.fired(ticket_);
}

}  // namespace slidevane
