#include "platform/office/office_watchdog.h"

#include <algorithm>

#include <signal.h>

namespace slidevane {

OfficeWatchdog::OfficeWatchdog() : thread_([this] { run(); }) {}

OfficeWatchdog::~OfficeWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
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
