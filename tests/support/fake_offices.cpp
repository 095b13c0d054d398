/*
 * Scheduler offices kept in memory: each place holds a state and a key, and every key ever handed
 * out keeps a Process record of its calls and of the call its end was laid at. Setting a place
 * Free marks its process dead and clears the place, while any other state on a keyless place takes
 * the next key. Loads ahead are only recorded here. The test later moves their decks with
 * finishLoad, failLoad or drawThrough, and dropping the returned handle closes the deck.
 */
#include "support/fake_offices.h"

#include <algorithm>

namespace slidevane::testing {

namespace {

// A load ahead as the pool's prefetch ends: what it loaded and nobody took is closed.
class FakeLoad : public AheadLoad {
  public:
    explicit FakeLoad(std::shared_ptr<DeckState> deck) : deck_(std::move(deck)) {}
    // A deck still Loading goes straight to closed; a deck at any other stage passes through
    // closing first.
    ~FakeLoad() override {
        if (deck_->stage() == DeckStage::Loading) {
            // The prefetch waits for its load and closes what came of it.
            deck_->closed();
            return;
        }
        deck_->closing();
        deck_->closed();
    }

  private:
    std::shared_ptr<DeckState> deck_;
};

}  // namespace

FakeOffices::FakeOffices(int count, State initial) : offices_(std::size_t(count)) {
    for (int i = 0; i < count; ++i) set(i, initial);
}

void FakeOffices::set(int office, State state) {
    Office& place = offices_[std::size_t(office)];
    if (state == State::Free) {
        // Only a place with a key has a process. Its record stays in processes_, so alive and
        // endedAfterCall can still answer for the old key.
        if (Process* running = place.key ? &process(place.key) : nullptr) running->alive = false;
        place = {};
        return;
    }
    // A place keeps its key between non-Free states, e.g. Starting then Running via started().
    // Only a cleared place takes nextKey_, which starts at 1, so key 0 always means no process.
    if (place.state == State::Free || place.key == 0) {
        place.key = nextKey_++;
        processes_.push_back({place.key, 0, 0, true});
    }
    place.state = state;
}

bool FakeOffices::start(int office) {
    if (refuseStarts_) return false;
    ++starts_;
    set(office, State::Starting);
    return true;
}

std::unique_ptr<AheadLoad> FakeOffices::loadAhead(int office, const QString& path,
                                                  std::shared_ptr<DeckState> deck,
                                                  qint64 pictureBudget) {
    loads_.push_back({office, key(office), path, deck, pictureBudget});
    return std::make_unique<FakeLoad>(std::move(deck));
}

// Dereferences the find_if result without a check, so the key must be one that set() has handed
// out.
FakeOffices::Process& FakeOffices::process(OfficeKey key) {
    return *std::find_if(processes_.begin(), processes_.end(),
                         [&](const Process& process) { return process.key == key; });
}

const FakeOffices::Process* FakeOffices::find(OfficeKey key) const {
    const auto at = std::find_if(processes_.begin(), processes_.end(),
                                 [&](const Process& process) { return process.key == key; });
    return at == processes_.end() ? nullptr : &*at;
}

std::uint64_t FakeOffices::call(int office) {
    return ++process(key(office)).calls;
}

void FakeOffices::end(int office, End end) {
    Process& ended = process(key(office));
    switch (end) {
        case End::KilledFromOutside:
        case End::GaveWay:
            // Laid at no call: a user or the system killed it, or the pool ended it.
            break;
        // The end is laid at a new call: with 3 calls made, failedCall becomes 4, so
        // endedAfterCall(key, 3) is true.
        case End::CrashedInCall:
        case End::KilledByWatchdog:
            // The call under way when it went.
            ended.failedCall = ++ended.calls;
            break;
    }
    set(office, State::Free);
}

bool FakeOffices::endedAfterCall(OfficeKey key, std::uint64_t call) const {
    const Process* ended = find(key);
    // A process ended by KilledFromOutside or GaveWay keeps failedCall 0, so it never counts as
    // ended after any call.
    return ended && !ended->alive && ended->failedCall > call;
}

bool FakeOffices::alive(OfficeKey key) const {
    const Process* process = find(key);
    return process && process->alive;
}

void FakeOffices::finishLoad(const Load& load) {
    load.deck->loaded();
    load.deck->drawingAhead();
}

void FakeOffices::failLoad(const Load& load) {
    load.deck->failed();
}

void FakeOffices::drawThrough(const Load& load) {
    if (load.deck->stage() == DeckStage::Loading) finishLoad(load);
    // Bumps the process's call count and hands the new number to the deck as the call that drew it
    // through.
    load.deck->drawnThrough(process(load.key).calls += 1);
}

}  // namespace slidevane::testing
