#include "export/worker_pool.h"

#include "common/failure.h"

#include <algorithm>

namespace slidevane {

namespace {

// One worker per core keeps up with one office per core; beyond this many cores the pictures the
// workers hold would cost more memory than the encoding gains.
constexpr int kMostWorkersByDefault = 32;

}  // namespace

WorkerPool::WorkerPool(int workers) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int count = workers > 0 ? workers : std::clamp(cores, 1, kMostWorkersByDefault);
    threads_.reserve(static_cast<size_t>(count));
    try {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { serve(); });
    } catch (...) {
        end();
        throw;
    }
}

WorkerPool::~WorkerPool() {
    end();
}

void WorkerPool::end() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        dropped.swap(tasks_);
    }
    queued_.notify_all();
    turned_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

std::future<void> WorkerPool::post(std::function<void()> work, std::function<void()> inOrder) {
    Task task{std::move(work), std::move(inOrder), {}, 0};
    std::future<void> done = task.done.get_future();
    {
        std::lock_guard lock(mutex_);
        task.turn = posted_++;
        tasks_.push_back(std::move(task));
    }
    queued_.notify_one();
    return done;
}

void WorkerPool::serve() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
            if (ending_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        std::exception_ptr failure;
        try {
            if (task.work) task.work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Tasks leave the queue in the order they came, so the task whose turn it is has a
        // worker already: waiting for it cannot block the pool.
        bool due = false;
        {
            std::unique_lock lock(mutex_);
            turned_.wait(lock, [&] { return ending_ || turn_ == task.turn; });
            due = turn_ == task.turn && !ending_;
        }
        if (due && !failure && task.inOrder) {
            try {
                task.inOrder();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (due) {
            {
                std::lock_guard lock(mutex_);
                ++turn_;
            }
            turned_.notify_all();
        } else if (!failure) {
            failure = std::make_exception_ptr(
                Failure(fail::InternalError, QStringLiteral("The work was abandoned.")));
        }
        // The task's captures go before it is said to be done, so that whoever waits for it
        // finds what they held released.
        task.work = nullptr;
        task.inOrder = nullptr;
        if (failure)
            task.done.set_exception(failure);
        else
            task.done.set_value();
    }
}

}  // namespace slidevane
