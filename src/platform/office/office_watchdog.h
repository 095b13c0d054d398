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
// It also knows every process of the engine's offices, so that all of them can be killed at
// once, from any thread, when the program is ended from outside and cannot wait for a call.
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

    // A process of an office (the office, its sandbox) from its start until it is reaped. It is
    // held by a process descriptor, so that one reaped meanwhile is never taken for a newer
    // process that got its id.
    void track(pid_t process);
    void forget(pid_t process);
    // Kills every tracked process now and waits up to `wait` for them to be gone; a process
    // tracked later is killed at once. From any thread.
    void killAll(std::chrono::milliseconds wait);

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
    std::map<pid_t, int> tracked_;   // process id: its descriptor, -1 without one
    bool killing_ = false;
    std::thread thread_;
};

}  // namespace slidevane
