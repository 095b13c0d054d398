#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace slidevane {

// Threads for the exports' own per-slide work (a slide's conversion and JPEG encoding), so that
// the job's thread can ask the office for the next slides meanwhile. Each task has a part that
// runs on whichever worker is free and a part that runs in the order the tasks were posted,
// which is how the files reach the disk in slide order whatever order the encodes end in.
class WorkerPool {
  public:
    // `workers` threads; 0 takes one per core, up to 32.
    explicit WorkerPool(int workers = 0);
    // Tasks not started yet are dropped; those running finish their free part and skip the
    // ordered one.
    virtual ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return static_cast<int>(threads_.size()); }

    // Runs `work` on a free worker, then `inOrder` (unless `work` failed) once the ordered parts
    // of every task posted before this one have run. The future gives the first failure.
    virtual std::future<void> post(std::function<void()> work, std::function<void()> inOrder = {});

  private:
    struct Task {
        std::function<void()> work;
        std::function<void()> inOrder;
        std::promise<void> done;
        std::uint64_t turn = 0;
    };

    void serve();
    void end();

    std::mutex mutex_;
    std::condition_variable queued_;  // a task came, or the pool ends
    std::condition_variable turned_;  // the ordered parts moved on, or the pool ends
    std::deque<Task> tasks_;
    std::uint64_t posted_ = 0;
    std::uint64_t turn_ = 0;  // the task whose ordered part is due
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace slidevane
