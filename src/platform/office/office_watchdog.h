#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace slidevane {

// Ends an office process that does not answer a call in time. The caller arms it around a
// blocking call; when the deadline passes first, the watchdog's own thread kills the process,
// which makes the blocked call come back with an error. Calls into different offices may be
// watched at the same time.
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
    struct Watch {
        pid_t process;
        std::chrono::steady_clock::time_point deadline;
    };

    unsigned long arm(pid_t process, std::chrono::steady_clock::time_point deadline);
    void disarm(unsigned long ticket);
    bool fired(unsigned long ticket) const;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    unsigned long ticket_ = 0;
    std::map<unsigned long, Watch> armed_;
    std::set<unsigned long> fired_;  // until their guards go
    std::thread thread_;
};

}  // namespace slidevane
