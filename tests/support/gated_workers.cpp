/*
 * Wraps each posted task so that it first waits on a shared gate until its rule allows it to
 * start, then records itself as finished whether its work returns or throws. The gate's counter
 * numbers tasks from 1 in post order, and every change wakes all waiting tasks to check their
 * rules again.
 */
#include "support/gated_workers.h"

namespace slidevane::testing {

std::future<void> GatedWorkers::post(std::function<void()> work, std::function<void()> inOrder) {
    int task = 0;
    {
        std::lock_guard lock(gate_->mutex);
        task = ++gate_->posted;
    }
    gate_->changed.notify_all();
    const auto found = rules.find(task);
    // A task without a rule gets the default Rule, which waits on nothing.
    const Rule rule = found == rules.end() ? Rule{} : found->second;
    // Captures the gate pointer, the rule and onStart by value, so changing rules or onStart after
    // this post does not reach the task.
    auto gated = [gate = gate_, task, rule, onStart = onStart, work = std::move(work)] {
        {
            std::unique_lock lock(gate->mutex);
            gate->changed.wait(lock, [&] {
                // finished holds task numbers as text, so afterFinished is matched by its decimal
                // string.
                return gate->posted >= rule.afterPosted &&
                       (rule.afterFinished == 0 ||
                        gate->finished.contains(QString::number(rule.afterFinished)));
            });
        }
        if (onStart) onStart(task);
        const auto ended = [&] {
            {
                std::lock_guard lock(gate->mutex);
                gate->finished << QString::number(task);
            }
            gate->changed.notify_all();
        };
        try {
            // A rule's failure replaces the work, yet the task is still marked finished before the
            // exception propagates.
            if (rule.failure) throw *rule.failure;
            if (work) work();
        } catch (...) {
            ended();
            throw;
        }
        ended();
    };
    return WorkerPool::post(std::move(gated), std::move(inOrder));
}

int GatedWorkers::posted() const {
    std::lock_guard lock(gate_->mutex);
    return gate_->posted;
}

QStringList GatedWorkers::finished() const {
    std::lock_guard lock(gate_->mutex);
    return gate_->finished;
}

}  // namespace slidevane::testing
