/*
 * Holds one deck's stage behind a mutex and changes it only along the table in allowed. Each named
 * transition goes through move, which checks and sets under a single lock, so of two threads
 * racing for the same move only one succeeds. drawnThrough also lets a nonzero office call be
 * recorded once after the job marked the deck with 0. open and needsOffice read the stage once and
 * sort it into groups.
 */
#include "platform/office/deck_state.h"

namespace slidevane {

DeckState::DeckState(qint16 wantedSlide, DeckStage stage)
    : wantedSlide_(wantedSlide), stage_(stage) {}

DeckStage DeckState::stage() const {
    std::lock_guard lock(mutex_);
    return stage_;
}

// Failed and Closed end the table. Closed is reachable from every other stage, so a deck can be
// dropped at any point. Stages cannot be skipped: Loaded to OutlivedOffice is refused, because the
// deck must pass DrawnThrough first.
bool DeckState::allowed(DeckStage from, DeckStage to) {
    using S = DeckStage;
    switch (from) {
        case S::Queued:
            return to == S::Loading || to == S::Closed;
        case S::Loading:
            return to == S::Loaded || to == S::Failed || to == S::Closed;
        case S::Loaded:
            return to == S::DrawingAhead || to == S::DrawnThrough || to == S::Closing ||
                   to == S::Closed;
        case S::DrawingAhead:
            return to == S::DrawnThrough || to == S::Closing || to == S::Closed;
        case S::DrawnThrough:
            return to == S::OutlivedOffice || to == S::Closing || to == S::Closed;
        case S::OutlivedOffice:
            return to == S::Closing || to == S::Closed;
        case S::Closing:
            return to == S::Closed;
        case S::Failed:
        case S::Closed:
            return false;
    }
    // Reached only when `from` holds a value outside the enum.
    return false;
}

bool DeckState::drawnThrough(std::uint64_t call) {
    {
        // The job may get the last picture read back, and mark the deck, a moment before the
        // helper that drew it ahead does: the office's call still counts.
        std::lock_guard lock(mutex_);
        // Example: the job marks with 0, leaving stage DrawnThrough and call 0. The helper then
        // arrives with call 17, which is stored and answered true. A later call 20 finds 17
        // already set, falls through to move, and DrawnThrough to DrawnThrough is refused, so 17
        // stays.
        if (stage_ == DeckStage::DrawnThrough && drawnThroughCall_ == 0 && call > 0) {
            drawnThroughCall_ = call;
            return true;
        }
    }
    // The lock above is released first: move takes the same non-recursive mutex.
    return move(DeckStage::DrawnThrough, call);
}

bool DeckState::move(DeckStage to, std::uint64_t call) {
    std::lock_guard lock(mutex_);
    // The check and the change share one lock, so a refused move leaves both fields untouched.
    if (!allowed(stage_, to)) return false;
    stage_ = to;
    if (to == DeckStage::DrawnThrough) drawnThroughCall_ = call;
    return true;
}

bool DeckState::open() const {
    // The stage is read once, so every comparison sees the same value.
    const DeckStage now = stage();
    return now == DeckStage::Loaded || now == DeckStage::DrawingAhead ||
           now == DeckStage::DrawnThrough || now == DeckStage::OutlivedOffice;
}

bool DeckState::needsOffice() const {
    const DeckStage now = stage();
    return now == DeckStage::Queued || now == DeckStage::Loading || now == DeckStage::Loaded ||
           now == DeckStage::DrawingAhead;
}

std::uint64_t DeckState::drawnThroughCall() const {
    std::lock_guard lock(mutex_);
    return drawnThroughCall_;
}

}  // namespace slidevane
