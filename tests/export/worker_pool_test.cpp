// The workers' ordered parts: in the order the tasks were posted, whatever order their work
// ends in.
#include "export/worker_pool.h"
#include "common/failure.h"
#include "support/gated_workers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The ordered parts as they ran, from any thread.
class Record {
  public:
    // Returns the closure a task posts as its ordered part: it appends the task's number under the
    // mutex, since parts may run on different worker threads. The closure holds `this`, so the
    // Record must outlive the pool that runs it; the first test reads `ran()` only after the
    // pool's scope has closed.
    std::function<void()> part(int task) {
        return [this, task] {
            std::lock_guard lock(mutex_);
            ran_ << QString::number(task);
        };
    }
    // Hands back a copy taken under the lock, so a caller can compare it with no lock held.
    QStringList ran() const {
        std::lock_guard lock(mutex_);
        return ran_;
    }

  private:
    mutable std::mutex mutex_;
    QStringList ran_;
};

// Numbers from `from` to `to` inclusive as text, e.g. numbers(1, 8) gives "1" to "8", the posting
// order; with from greater than to it gives an empty list.
QStringList numbers(int from, int to) {
    QStringList list;
    for (int i = from; i <= to; ++i) list << QString::number(i);
    return list;
}

}  // namespace

TEST(WorkerPool, OrderedPartsRunInPostingOrderWhateverOrderTheWorkEndsIn) {
    const struct {
        const char* name;
        int workers;
        std::map<int, GatedWorkers::Rule> rules;
        // Compared against the front of pool.finished(), the order in which the work itself ended.
        QStringList finishedFirst;  // the work that must have ended first
    } cases[] = {
        {"the first ends last", 3, {{1, {0, 3}}, {2, {0, 3}}}, {"3"}},
        {"one worker", 1, {}, {"1"}},
        {"two workers, every other one slow", 2, {{1, {0, 2}}, {3, {0, 4}}, {5, {0, 6}}}, {"2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        std::vector<std::future<void>> done;
        {
            GatedWorkers pool(c.workers);
            pool.rules = c.rules;
            // Each task posts empty work ({}) and its ordered part; the futures are kept in
            // posting order.
            for (int task = 1; task <= 8; ++task) done.push_back(pool.post({}, record.part(task)));
            for (auto& d : done) d.get();
            // Shows the work really ended out of order before the order check means anything. In
            // the first case, task 3 must appear first, ahead of the gated tasks 1 and 2.
            EXPECT_EQ(pool.finished().mid(0, c.finishedFirst.size()), c.finishedFirst);
        }
        // Checked after the pool is gone, so no part can still be running.
        EXPECT_EQ(record.ran(), numbers(1, 8));
    }
}

TEST(WorkerPool, AFailedWorkSkipsItsOrderedPartAndTheRestGoOn) {
    Record record;
    GatedWorkers pool(2);
    // Only task 2's work fails; tasks 1, 3 and 4 are left alone.
    pool.rules[2].failure = Failure(fail::DiskFull, QStringLiteral("no room"));
    std::vector<std::future<void>> done;
    for (int task = 1; task <= 4; ++task) done.push_back(pool.post([] {}, record.part(task)));
    // An ordered part's own failure reaches its task's future too.
    done.push_back(pool.post([] {}, [] { throw Failure(fail::PathNotFound); }));
    done[0].get();
    try {
        // Task 2's future rethrows the work's Failure with its number and description, and its
        // ordered part never runs.
        done[1].get();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), fail::DiskFull);
        EXPECT_EQ(f.description(), QStringLiteral("no room"));
    }
    done[2].get();
    done[3].get();
    EXPECT_THROW(done[4].get(), Failure);
    // Tasks 3 and 4 still ran their parts after task 2 failed, which leaves a gap at "2".
    EXPECT_EQ(record.ran(), (QStringList{"1", "3", "4"}));
}

TEST(WorkerPool, OneWorkerPerCoreUpTo32UnlessToldOtherwise) {
    // hardware_concurrency may report 0; the clamp then gives one worker. On a 64-core machine it
    // gives 32.
    EXPECT_EQ(WorkerPool().size(),
              std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 32));
    // An explicit count is taken as given.
    EXPECT_EQ(WorkerPool(6).size(), 6);
}
