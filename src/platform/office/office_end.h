#pragma once

#include "common/failure.h"
#include "platform/office/office_watchdog.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace slidevane {

// How one office ended and which of its calls is to blame, with the words that say so. No UNO
// and no process: what the connection learns as the office goes is recorded here, and asked
// from any thread (every field is atomic); the connection records under its call lock.
//
// Calls are numbered from 1 in the order they are made. An office the watchdog ended (too slow,
// too much memory) or that crashed in a call is laid at that call; one killed from outside
// (SIGKILL: a user, the system short of memory) or ended by the program for another office's
// sake (gave way) is laid at none.
class OfficeEnd {
  public:
    OfficeEnd(std::uint64_t memoryLimit, std::chrono::milliseconds callTimeout)
        : memoryLimit_(memoryLimit), callTimeout_(callTimeout) {}

    // The number of the call that begins now.
    std::uint64_t nextCall() { return ++calls_; }
    std::uint64_t callsMade() const { return calls_; }

    // The watchdog ended the office during call `call` for `reason`.
    void endedByWatchdog(std::uint64_t call, OfficeWatchdog::Reason reason);
    // The office ended during call `call` on its own (it crashed in it).
    void endedInCall(std::uint64_t call) { failedCall_ = call; }
    // The office needed more memory than its limit while it started (no call to blame).
    void startNeededMoreMemory() { reason_ = OfficeWatchdog::Reason::OutOfMemory; }
    // The program ended it for others; marked before the signal lands.
    void gaveWay() { gaveWay_ = true; }

    bool hasGivenWay() const { return gaveWay_; }
    // Why the watchdog ended it; None while it did not.
    OfficeWatchdog::Reason reason() const { return reason_; }
    // Whether a call made after call `number` ended the office (see the class comment).
    bool endedAfterCall(std::uint64_t number) const { return failedCall_ > number; }

    // The failure a call reports when the watchdog ended the office for `reason` during it.
    Failure watchdogFailure(OfficeWatchdog::Reason reason) const;
    // What a call into the ended office reports.
    QString description() const;
    // "it needs more memory than the limit of 512 MiB allows."
    QString needsMoreMemory() const;
    // needsMoreMemory() when the office was ended for its memory; empty otherwise.
    QString memoryReason() const;

  private:
    QString memoryLimitText() const;

    // Set at construction, then read-only.
    const std::uint64_t memoryLimit_;
    const std::chrono::milliseconds callTimeout_;
    // Written under the connection's call lock (or by the start, before any call), read from
    // any thread.
    std::atomic<std::uint64_t> calls_ = 0;
    std::atomic<std::uint64_t> failedCall_ = 0;  // 0: no call ended it
    std::atomic<OfficeWatchdog::Reason> reason_ = OfficeWatchdog::Reason::None;
    // Written from any thread.
    std::atomic<bool> gaveWay_ = false;
};

}  // namespace slidevane
