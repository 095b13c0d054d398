#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace slidevane {

// Ends an office process that does not answer a call in time. The caller arms it around a
// blocking call; when the deadline passes first, the watchdog's own thread kills the process,
// which makes the blocked call come back with an error.
class OfficeWatchdog {
  public:
    OfficeWatchdog();
    ~OfficeWatchdog();
    OfficeWatchdog(const OfficeWatchdog&) = delete;
    OfficeWatchdog& operator=(const OfficeWatchdog&) = delete;

    // Watches one call while it lives.
    class Guard {
      public:
        Guard(OfficeWatchdog& watchdog, pid_t process, std::chrono::milliseconds timeout);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        // Whether the deadline passed and the process was killed.
        bool fired() const;

      private:
        OfficeWatchdog& watchdog_;
        unsigned long ticket_;
    };

  private:
    unsigned long arm(pid_t process, std::chrono::steady_clock::time_point deadline);
    void disarm(unsigned long ticket);
    bool fired(unsigned long ticket) const;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool armed_ = false;
    unsigned long ticket_ = 0;
    unsigned long firedTicket_ = 0;
    pid_t process_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

}  // namespace slidevane
