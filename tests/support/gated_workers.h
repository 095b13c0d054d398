#pragma once

#include "common/failure.h"
#include "export/worker_pool.h"

#include <QStringList>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace slidevane::testing {

// A worker pool whose tasks, counted from 1 in the order they are posted, can be held back
// until others have come or ended, or fail instead of doing their work.
class GatedWorkers : public WorkerPool {
  public:
    struct Rule {
        int afterPosted = 0;    // starts once this many tasks have been posted
        int afterFinished = 0;  // starts once this task's work has ended
        std::optional<Failure> failure = std::nullopt;  // fails with this instead of working
    };

    explicit GatedWorkers(int workers) : WorkerPool(workers) {}

    std::future<void> post(std::function<void()> work, std::function<void()> inOrder) override;

    // Set before the first post.
    std::map<int, Rule> rules;
    // Runs on the worker when a task starts its work, past its rule.
    std::function<void(int task)> onStart;

    int posted() const;
    // The tasks whose work has ended, in the order they ended.
    QStringList finished() const;

  private:
    // Shared with the tasks, which may outlive this object's own members: the pool's threads
    // end only in the base class's destructor.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int posted = 0;
        QStringList finished;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace slidevane::testing
