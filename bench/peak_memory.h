#pragma once

#include <atomic>
#include <thread>

// Samples the resident memory of this process's descendants (and of the process itself when
// asked) every 20 ms on a thread of its own and keeps the largest sum seen: the peak memory of a
// program together with the offices and tools it starts. Short-lived helpers that come and go
// between two samples are missed.
class PeakMemory {
  public:
    explicit PeakMemory(bool includeSelf);
    ~PeakMemory();
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    // Stops sampling (takes one last sample) and returns the peak in MiB.
    double stop();

  private:
    void sample();

    const bool includeSelf_;
    std::atomic<bool> running_{true};
    std::atomic<long long> peakKiB_{0};
    std::thread thread_;
};
