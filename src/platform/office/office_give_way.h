#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace slidevane {

// Which office of the pool gives way, and when: decisions only, on what the pool has measured,
// so that they are the same whatever the timing that led to them.
class OfficeGiveWay {
  public:
    // What an office holds for the job.
    enum class Role {
        Idle,   // nothing: it costs only a start to replace
        Ahead,  // decks loaded ahead only: they load again when the job gets there
        Job,    // a deck the job has opened: never ended to make room, as its deck would be
                // reported for what other offices hold
    };
    struct Office {
        std::size_t id = 0;
        std::uint64_t resident = 0;
        Role role = Role::Idle;
        // The place in the job's list of the first deck it holds loaded ahead; the decks the job
        // needs last give way first.
        std::size_t firstDeck = 0;
    };

    // The offices that end so that the offices together hold no more than `limit` bytes
    // (0: no limit): idle ones first, the largest first, then those holding decks loaded ahead,
    // the one whose decks come last first; never an office with the job's deck. None when they
    // fit, or when only the job's offices are left to end.
    static std::vector<std::size_t> forMemory(std::vector<Office> offices, std::uint64_t limit);

    // What the job does about an office it waits for: a deck loaded ahead there, or still being
    // loaded.
    enum class Stall {
        Wait,  // it answers, or has not been stopped for long: the job waits for it
        Move,  // the office is ended and the deck loaded where the job is
    };
    // `stoppedFor`: how long the office has been seen stopped without a break (none: it runs);
    // `anotherFree`: another office can take the deck now.
    static Stall forStall(std::optional<std::chrono::milliseconds> stoppedFor,
                          std::chrono::milliseconds bound, bool anotherFree);
};

}  // namespace slidevane
