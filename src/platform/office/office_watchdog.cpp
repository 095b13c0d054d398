#include "platform/office/office_watchdog.h"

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
        armed_ = true;
        process_ = process;
        deadline_ = deadline;
    }
    wake_.notify_all();
    return ticket;
}

void OfficeWatchdog::disarm(unsigned long ticket) {
    std::lock_guard lock(mutex_);
    if (ticket == ticket_) armed_ = false;
}

bool OfficeWatchdog::fired(unsigned long ticket) const {
    std::lock_guard lock(mutex_);
    return firedTicket_ == ticket;
}

void OfficeWatchdog::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            wake_.wait(lock);
            continue;
        }
        const unsigned long ticket = ticket_;
        if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
            ticket == ticket_ && !stopping_) {
            // The process is a child that has not been reaped yet, so the id is still its own.
            if (process_ > 0) ::kill(process_, SIGKILL);
            firedTicket_ = ticket;
            armed_ = false;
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
