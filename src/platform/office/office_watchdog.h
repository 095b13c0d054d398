#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace slidevane {

class OfficeMemory;

// Ends an office process that does not answer a call in time, or that swells past its memory
// limit meanwhile. The caller arms it around a blocking call; when the deadline passes first, or
// the office holds more than the limit, the watchdog's own thread kills the process, which makes
// the blocked call come back with an error. Calls into different offices may be watched at the
// same time. The memory of the offices being watched is read a few times a second
// (kMemoryInterval).
// It also knows every process of the engine's offices, so that all of them can be killed at
// once, from any thread, when the program is ended from outside and cannot wait for a call.
class OfficeWatchdog {
  public:
    OfficeWatchdog();
    ~OfficeWatchdog();
    OfficeWatchdog(const OfficeWatchdog&) = delete;
    OfficeWatchdog& operator=(const OfficeWatchdog&) = delete;

    // Why the watchdog killed a watched process.
    enum class Reason { None, TimedOut, OutOfMemory };

    // The most memory a watched office may hold.
    struct MemoryLimit {
        std::uint64_t bytes = 0;  // 0: no limit
        // The process whose resident memory counts: the watched one itself when empty or its
        // own name, else the first process of this name below it (the office in its sandbox).
        std::string process;
    };

    // Watches one call while it lives.
    class Guard {
      public:
        Guard(OfficeWatchdog& watchdog, pid_t process, std::chrono::milliseconds timeout);
        Guard(OfficeWatchdog& watchdog, pid_t process, std::chrono::milliseconds timeout,
              MemoryLimit memory);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        // Whether the process was killed, for either reason.
        bool fired() const { return reason() != Reason::None; }
        Reason reason() const;

      private:
        OfficeWatchdog& watchdog_;
        unsigned long ticket_;
    };

    // A process of an office (the office, its sandbox) from its start until it is reaped. It is
    // held by a process descriptor, so that one reaped meanwhile is never taken for a newer
    // process that got its id.
    void track(pid_t process);
    void forget(pid_t process);
    // Kills a tracked process now, from any thread; one not tracked (reaped already) is left.
    void kill(pid_t process);
    // Kills every tracked process now and waits up to `wait` for them to be gone; a process
    // tracked later is killed at once. From any thread.
    void killAll(std::chrono::milliseconds wait);

  private:
    struct Watch {
        pid_t process;
        std::chrono::steady_clock::time_point deadline;
        std::uint64_t memoryLimit;
        // Only while there is a limit; read by the watchdog's thread alone, outside the lock.
        std::shared_ptr<OfficeMemory> memory;
    };

    unsigned long arm(pid_t process, std::chrono::steady_clock::time_point deadline,
                      MemoryLimit memory);
    void disarm(unsigned long ticket);
    Reason reason(unsigned long ticket) const;
    void run();
    // Kills the process of an armed watch, which then counts as fired for `reason`.
    void fire(unsigned long ticket, Reason reason);
    bool limitsMemory() const;
    // Reads the memory of every office watched with a limit, without the lock, and fires the
    // watches of those past it.
    void checkMemory(std::unique_lock<std::mutex>& lock);

    // Every thread that arms, tracks or kills, and the watchdog's own thread, meet here.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    bool stopping_ = false;
    unsigned long ticket_ = 0;
    std::map<unsigned long, Watch> armed_;
    std::map<unsigned long, Reason> fired_;  // until their guards go
    std::chrono::steady_clock::time_point nextMemoryCheck_;
    std::map<pid_t, int> tracked_;  // process id: its descriptor, -1 without one
    bool killing_ = false;
    // Started by the constructor, joined by the destructor; runs run().
    std::thread thread_;
};

}  // namespace slidevane
