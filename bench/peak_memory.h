#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <thread>

// Samples the resident memory of this process's descendants (and of the process itself when
// asked) every 20 ms on a thread of its own and keeps the largest sum seen: the peak memory of a
// program together with the offices and tools it starts. Short-lived helpers that come and go
// between two samples are missed. It also keeps the processor time (user and system) each of
// them had used at its last sample.
class PeakMemory {
  public:
    explicit PeakMemory(bool includeSelf);
    ~PeakMemory();
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    // Stops sampling (takes one last sample) and returns the peak in MiB.
    double stop();
    // The processor seconds of the processes sampled, after stop().
    double processorSeconds() const;

  private:
    void sample();

    const bool includeSelf_;
    std::atomic<bool> running_{true};
    std::atomic<long long> peakKiB_{0};
    std::map<int, unsigned long long> ticks_;  // by process, touched by the sampling only
    std::optional<unsigned long long> selfStart_;
    std::thread thread_;
};
