#pragma once

#include "platform/office/deck_state.h"
#include "platform/office/load_ahead_queue.h"
#include "platform/office/scheduler_offices.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace slidevane::testing {

// Offices for the scheduler without a process: each place runs, starts or is free as the test
// sets it, counts the calls made into it, and ends the ways a real office ends (killed from
// outside, crashed in a call, ended by the watchdog), laying its end at a call as the connection
// does. Its loads ahead move their decks as the pool's prefetches do, when the test says so.
class FakeOffices : public SchedulerOffices {
  public:
    struct Load {
        int office = 0;
        OfficeKey key = 0;
        QString path;
        std::shared_ptr<DeckState> deck;
        qint64 pictureBudget = 0;
    };

    explicit FakeOffices(int count, State initial = State::Running);

    int count() const override { return int(offices_.size()); }
    State state(int office) override { return offices_[std::size_t(office)].state; }
    OfficeKey key(int office) const override { return offices_[std::size_t(office)].key; }
    bool start(int office) override;
    std::unique_ptr<AheadLoad> loadAhead(int office, const QString& path,
                                         std::shared_ptr<DeckState> deck,
                                         qint64 pictureBudget) override;

    // The test's hand on the offices.
    void set(int office, State state);
    // Starts fail from now on (an office that will not start, or an engine abandoned).
    void refuseStarts() { refuseStarts_ = true; }
    // The office at `office` makes a call; its number.
    std::uint64_t call(int office);
    // A started office answers: it runs now.
    void started(int office) { set(office, State::Running); }

    // How an office ends.
    enum class End { KilledFromOutside, CrashedInCall, KilledByWatchdog, GaveWay };
    // Ends the office at `office` the way `end` says; a call it ends in is a new call.
    void end(int office, End end);
    // OfficeConnection::endedAfterCall for the office that held the key.
    bool endedAfterCall(OfficeKey key, std::uint64_t call) const;
    // Whether the office with `key` still runs.
    bool alive(OfficeKey key) const;

    // What a prefetch does with a deck: loads it (or fails), draws its first slides, draws all
    // the job wants (the office's last call for them being a new call).
    static void finishLoad(const Load& load);
    void failLoad(const Load& load);
    void drawThrough(const Load& load);

    // Every load handed out so far, in order.
    const std::vector<Load>& loads() const { return loads_; }
    int starts() const { return starts_; }

  private:
    struct Office {
        State state = State::Free;
        OfficeKey key = 0;
    };
    struct Process {
        OfficeKey key = 0;
        std::uint64_t calls = 0;
        std::uint64_t failedCall = 0;  // the call its end is laid at; 0: none
        bool alive = true;
    };
    Process& process(OfficeKey key);
    const Process* find(OfficeKey key) const;

    std::vector<Office> offices_;
    std::vector<Process> processes_;
    std::vector<Load> loads_;
    OfficeKey nextKey_ = 1;
    int starts_ = 0;
    bool refuseStarts_ = false;
};

}  // namespace slidevane::testing
