#include "platform/office/office_scheduler.h"

#include "platform/office/office_tunables.h"

#include <algorithm>

namespace slidevane {

void OfficeScheduler::clear() {
    queue_.clear();
    jobDecks_.clear();
    shares_.clear();
    jobOffice_ = 0;
}

void OfficeScheduler::jobOpened(std::shared_ptr<DeckState> deck, OfficeKey office) {
    forgetClosedDecks();
    jobDecks_.push_back({std::move(deck), office});
}

void OfficeScheduler::forgetClosedDecks() {
    std::erase_if(jobDecks_, [](const JobDeck& held) {
        const std::shared_ptr<DeckState> deck = held.deck.lock();
        return !deck || !deck->open();
    });
    std::erase_if(shares_, [](const JobDeck& held) {
        const std::shared_ptr<DeckState> deck = held.deck.lock();
        return !deck || !deck->needsOffice();
    });
}

std::optional<OfficeScheduler::Split> OfficeScheduler::split(SchedulerOffices& offices,
                                                             const SplitAsk& ask,
                                                             const Budget& budget,
                                                             std::uint64_t resident) {
    forgetClosedDecks();
    // What is still to load ahead comes first: it keeps every office busy without a second load.
    // Only a job that wants every slide of a deck it announced draws them in order.
    if (!ask.announced || ask.wantedSlide != 0 || ask.leastSlides <= 0 || queue_.nextToLoad())
        return std::nullopt;
    const qint32 left = ask.slides - ask.drawnAhead;
    const qint32 load = kLoadInSlides + ask.slides * kLoadInSlidesPerHundred / 100;
    if (left < std::max(2, ask.leastSlides) || 2 * load > left) return std::nullopt;
    if (budget.memoryLimit > 0 && resident + budget.memoryPerLoad > budget.memoryLimit)
        return std::nullopt;
    for (int i = 0; i < offices.count(); ++i) {
        const OfficeKey key = offices.key(i);
        if (key == 0 || key == ask.jobOffice ||
            offices.state(i) != SchedulerOffices::State::Running || busy(offices, i) ||
            queue_.holds(key) > 0)
            continue;
        // Both offices end together when the job's draws the slides the other loads meanwhile.
        const qint32 first =
            std::clamp(ask.drawnAhead + (left + load + 1) / 2, ask.drawnAhead + 1, ask.slides - 1);
        // The office holds nothing loaded ahead: all its share of the pool's pictures is free.
        return Split{i, first, pictureBudget(budget, offices.count()) * kLoadsAheadPerOffice};
    }
    return std::nullopt;
}

void OfficeScheduler::sharing(std::shared_ptr<DeckState> share, OfficeKey office) {
    share->loading();
    shares_.push_back({std::move(share), office});
}

bool OfficeScheduler::shares(OfficeKey office) const {
    return office != 0 && std::any_of(shares_.begin(), shares_.end(), [&](const JobDeck& held) {
               const std::shared_ptr<DeckState> deck = held.deck.lock();
               return deck && held.office == office && deck->needsOffice();
           });
}

bool OfficeScheduler::shareStands(const DeckState& share, bool officeAlive) {
    switch (share.stage()) {
        case DeckStage::Loaded:
        case DeckStage::DrawingAhead:
        case DeckStage::DrawnThrough:
            return officeAlive;
        default:
            return false;
    }
}

qint64 OfficeScheduler::pictureBudget(const Budget& budget, int offices) {
    // Pictures drawn ahead wait in memory; the pool shares one budget among every load ahead
    // its offices may hold.
    return std::min(budget.aheadPictureBudget,
                    budget.poolPictureBudget / qint64(std::max(1, offices) * kLoadsAheadPerOffice));
}

void OfficeScheduler::handOut(SchedulerOffices& offices, const Budget& budget,
                              std::uint64_t resident) {
    forgetClosedDecks();
    const qint64 pictures = pictureBudget(budget, offices.count());
    // Each load ahead may take an office's share of memory; loads wait while the offices together
    // leave less than that of their limit (they were read a moment ago).
    std::uint64_t planned = resident;
    while (const std::optional<QString> next = queue_.nextToLoad()) {
        if (budget.memoryLimit > 0 && planned + budget.memoryPerLoad > budget.memoryLimit) break;
        const int free = pick(offices);
        if (free < 0) break;
        // An office to start is warmed up by the load ahead.
        if (offices.state(free) == SchedulerOffices::State::Free && !offices.start(free)) break;
        const std::shared_ptr<DeckState> deck = queue_.nextDeck();
        deck->loading();
        queue_.loading(offices.key(free), offices.loadAhead(free, *next, deck, pictures));
        planned += budget.memoryPerLoad;
    }
}

int OfficeScheduler::pick(SchedulerOffices& offices) {
    using State = SchedulerOffices::State;
    std::vector<State> states;
    std::vector<bool> free;
    for (int i = 0; i < offices.count(); ++i) {
        states.push_back(offices.state(i));
        free.push_back(!busy(offices, i));
    }
    const auto fits = [&](int pass, int i) {
        switch (pass) {
            case 0:
                return states[i] == State::Running && queue_.holds(offices.key(i)) == 0;
            case 1:
                return states[i] == State::Starting;
            case 2:
                return states[i] == State::Free;
            default:
                return states[i] == State::Running;
        }
    };
    for (const int pass : {0, 1, 2, 3}) {
        for (int i = 0; i < offices.count(); ++i) {
            if (free[i] && fits(pass, i)) return i;
        }
    }
    return -1;
}

bool OfficeScheduler::busy(SchedulerOffices& offices, int office) {
    const OfficeKey key = offices.key(office);
    // An office that has ended is started anew, whatever it held.
    if (key == 0 || offices.state(office) == SchedulerOffices::State::Free) return false;
    if (queue_.working(key) || queue_.holds(key) >= kLoadsAheadPerOffice) return true;
    if (shares(key)) return true;
    // A deck whose slides are all drawn only waits to be closed: its office may load the next
    // one meanwhile, so that it never idles between two files.
    return std::any_of(jobDecks_.begin(), jobDecks_.end(), [&](const JobDeck& held) {
        const std::shared_ptr<DeckState> deck = held.deck.lock();
        return deck && held.office == key && deck->open() && deck->needsOffice();
    });
}

std::vector<OfficeScheduler::Share> OfficeScheduler::shares(SchedulerOffices& offices) {
    forgetClosedDecks();
    std::vector<Share> shares;
    for (int i = 0; i < offices.count(); ++i) {
        const bool starting = offices.state(i) == SchedulerOffices::State::Starting;
        const OfficeKey key = offices.key(i);
        if (key == 0) continue;
        Share share{i, OfficeGiveWay::Role::Idle, 0};
        if (const std::optional<std::size_t> first = queue_.firstHeld(key)) {
            share.role = OfficeGiveWay::Role::Ahead;
            share.firstDeck = *first;
        }
        // The first office serves the job's own loads; the others hold the job's decks once it
        // opened them, or when it waits for them. An office still starting stays too: its end
        // would be taken for a start that failed.
        const bool job = i == 0 || starting || key == jobOffice_ ||
                         std::any_of(jobDecks_.begin(), jobDecks_.end(),
                                     [&](const JobDeck& held) { return held.office == key; });
        if (job) share.role = OfficeGiveWay::Role::Job;
        shares.push_back(share);
    }
    return shares;
}

OfficeScheduler::Verdict OfficeScheduler::blame(
    DeckState& deck, bool officeAlive, const std::function<bool(std::uint64_t)>& endedAfterCall) {
    if (officeAlive) return Verdict::Runs;
    // Only a deck whose every wanted slide the office drew ahead, before the call that ended it,
    // keeps its pictures. An office killed from outside is laid at no call and spares nothing:
    // the deck the job is at is the one a user sees it ended for.
    if (deck.stage() == DeckStage::OutlivedOffice) return Verdict::Spared;
    const std::uint64_t through = deck.drawnThroughCall();
    if (deck.stage() == DeckStage::DrawnThrough && through > 0 && endedAfterCall(through)) {
        deck.outlivedOffice();
        return Verdict::Spared;
    }
    return Verdict::Blamed;
}

}  // namespace slidevane
