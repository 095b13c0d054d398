#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <future>
#include <memory>

namespace slidevane {

class OfficeConnection;

// One office of the pool: its connection, a start that finishes in the background, and the
// profile it keeps between starts. The pool decides when it starts and what it serves.
class OfficeSlot {
  public:
    enum class Start { Failed, Started, Again };

    explicit OfficeSlot(int index) : index_(index) {}
    ~OfficeSlot();
    OfficeSlot(const OfficeSlot&) = delete;
    OfficeSlot& operator=(const OfficeSlot&) = delete;

    int index() const { return index_; }
    // The kept profile of the first office is "office-profile"; the others add "-2", "-3"...
    QString profileSuffix() const;

    // The office this slot holds, whether it runs, starts or has ended.
    const std::shared_ptr<OfficeConnection>& office() const { return office_; }
    // The office runs and no start is under way.
    bool running() const;
    // An office started on the program's thread replaces whatever the slot held.
    void hold(std::shared_ptr<OfficeConnection> office);
    // Takes over a spawned office and has it finish starting, then warm up with `warmUp`, on a
    // helper thread.
    void startInBackground(std::shared_ptr<OfficeConnection> spawned,
                           std::function<void(OfficeConnection&)> warmUp);
    bool starting() const { return start_.valid(); }
    // A background start under way has not finished yet.
    bool startPending() const;
    // Waits for a background start and ends it: the office stays only when it started and
    // runs; the outcome (Started when there was no start under way and the office runs).
    Start settleStart();
    // For a helper thread that needs the office once it has started: waits for the start under
    // way and tells whether it came up.
    std::function<bool()> startWaiter() const;
    // Ends the office, after any start under way has finished.
    void shutdown();
    qint64 processId() const;

    // Program's thread only, as every member: the helper thread of a start gets its own copy of
    // the connection and answers through the future.
    // The profile this slot's offices use, and the lock that makes a kept one this run's own.
    QString profile;
    std::unique_ptr<QLockFile> profileLock;
    // Background starts made again since the last one that came up.
    int restarts = 0;

  private:
    static Start outcome(const std::shared_future<Start>& start);

    const int index_;
    std::shared_ptr<OfficeConnection> office_;
    std::shared_future<Start> start_;
};

}  // namespace slidevane
