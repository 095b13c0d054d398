#pragma once

#include "platform/office/deck_state.h"
#include "platform/office/load_ahead_queue.h"
#include "platform/office/office_give_way.h"
#include "platform/office/scheduler_offices.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace slidevane {

// The pool's decisions, apart from the offices that carry them out (SchedulerOffices): which
// office loads which deck of the job ahead and how many, within what picture and memory budget,
// what each office holds for the memory watch, and whom an office's end is laid at. Holds no
// office itself, so that a test drives it with a fake one. docs/pool.md says why each rule is
// as it is. Program's thread only; the deck states it holds guard themselves.
class OfficeScheduler {
  public:
    struct Budget {
        // The most one deck's pictures drawn ahead may take, in bytes ...
        qint64 aheadPictureBudget = 0;
        // ... and all decks loaded ahead together.
        qint64 poolPictureBudget = 0;
        // What the offices together may hold (0: no limit), and what a load ahead may add.
        std::uint64_t memoryLimit = 0;
        std::uint64_t memoryPerLoad = 0;
    };
    // What one office holds for the job, for the memory watch.
    struct Share {
        int office = 0;
        OfficeGiveWay::Role role = OfficeGiveWay::Role::Idle;
        std::size_t firstDeck = 0;
    };
    // A deck the job opens, as it asks whether another office draws part of it: whether the job
    // announced it (expect) and the slide it copies of it (0: all), the office the job draws it
    // in, its slides, those drawn or being drawn ahead already (from the first on), and the
    // fewest undrawn slides worth a second load (0: never split).
    struct SplitAsk {
        bool announced = false;
        qint16 wantedSlide = 0;
        OfficeKey jobOffice = 0;
        qint32 slides = 0;
        qint32 drawnAhead = 0;
        qint32 leastSlides = 0;
    };
    // The office that loads the deck too and draws its slides from `first` (from 0) to the end,
    // within `pictureBudget` bytes.
    struct Split {
        int office = 0;
        qint32 first = 0;
        qint64 pictureBudget = 0;
    };
    // What an office's end means for a deck it holds.
    enum class Verdict {
        Runs,    // the office has not ended
        Spared,  // it ended after drawing all the job wants of the deck, for another deck's call
        Blamed,  // the deck's slides fail as the office's end says
    };

    // The job's files to come, in order (see LoadAheadQueue).
    void expect(const QStringList& paths, qint16 slide) { queue_.expect(paths, slide); }
    LoadAheadQueue::Reached reach(const QString& path) { return queue_.reach(path); }
    AheadLoad* loadOf(const QString& path) const { return queue_.loadOf(path); }
    // Closes everything loaded ahead and forgets the files to come; the decks the job has open
    // stay its own.
    void dropLoads() { queue_.clear(); }
    // The same, and the job's decks are forgotten too: the offices end.
    void clear();

    // The job has `deck` open in `office`, until the deck is closed.
    void jobOpened(std::shared_ptr<DeckState> deck, OfficeKey office);
    // The office the job waits for or loads in now (0: none): it holds the job's deck.
    void setJobOffice(OfficeKey office) { jobOffice_ = office; }

    // Hands the next files of the job to offices that are not busy, in list order, while the
    // offices together (`resident` bytes now) leave room for another load.
    void handOut(SchedulerOffices& offices, const Budget& budget, std::uint64_t resident);
    // The office to load the next file: one that runs and holds no deck loaded ahead, then one
    // starting, then one to start, then one that runs and has room for another; none: -1.
    int pick(SchedulerOffices& offices);
    // Whether the office has work for a deck the job has open or that it loads ahead, or holds
    // as many loads ahead as it may.
    bool busy(SchedulerOffices& offices, int office);
    // Whether an idle office is to draw the last part of the deck `ask` describes: only when no
    // file is left to load ahead, another office runs with nothing to do, memory leaves room for
    // a second load, and the slides left are enough that drawing half of them elsewhere clearly
    // pays for that load (docs/pool.md). The office's share is recorded as `share` (Loading),
    // which keeps the office busy until it is drawn through.
    std::optional<Split> split(SchedulerOffices& offices, const SplitAsk& ask, const Budget& budget,
                               std::uint64_t resident);
    void sharing(std::shared_ptr<DeckState> share, OfficeKey office);
    // Whether `office` draws part of a deck for the job now.
    bool shares(OfficeKey office) const;
    // Whether the job may take the pictures of a share whose deck is `share`, drawn in an office
    // that runs (`officeAlive`) or not: only while its office runs and has it loaded, drawing or
    // drawn. Anything else (a load that failed, a share stopped or closed, an office that ended)
    // leaves the slides to the job's own office, where a failure is reported as with one office.
    static bool shareStands(const DeckState& share, bool officeAlive);
    // What each office that is there holds for the job.
    std::vector<Share> shares(SchedulerOffices& offices);

    // The pictures one deck loaded ahead may take among `offices` offices.
    static qint64 pictureBudget(const Budget& budget, int offices);
    // What the end of `deck`'s office means for it; `officeAlive`: the office still runs;
    // `endedAfterCall`: whether the office was ended by a call after the one given (it crashed
    // in it, or the watchdog ended it then). A deck spared moves to OutlivedOffice.
    static Verdict blame(DeckState& deck, bool officeAlive,
                         const std::function<bool(std::uint64_t)>& endedAfterCall);

  private:
    void forgetClosedDecks();

    // Program's thread only.
    LoadAheadQueue queue_;
    struct JobDeck {
        std::weak_ptr<DeckState> deck;
        OfficeKey office = 0;
    };
    std::vector<JobDeck> jobDecks_;
    // Offices drawing part of a deck of the job; one goes once its share needs it no more.
    std::vector<JobDeck> shares_;
    OfficeKey jobOffice_ = 0;
};

}  // namespace slidevane
