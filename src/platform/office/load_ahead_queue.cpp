/*
 * Keeps the files a job announced, in order, each with a deck state shared with helper threads
 * and, once an office takes it, that office's key and its load ahead. expect() keeps the prefix
 * that still matches the new job and appends the rest. nextToLoad(), nextDeck() and loading() all
 * act on the first entry without a load. reach() drops every entry up to the opened file and hands
 * that file's load over, and the other queries count what each office holds.
 */
#include "platform/office/load_ahead_queue.h"

#include <algorithm>

namespace slidevane {

void LoadAheadQueue::expect(const QStringList& paths, qint16 slide) {
    // What was loaded ahead is of use only where the new job opens the same files first, and
    // only for the same slide.
    std::size_t kept = 0;
    // Example: the old queue is a, b, c for slide 2 and the new paths are a, b, d for slide 2, so
    // kept is 2, c is closed and d gets a fresh state. With a different slide, nothing is kept.
    while (kept < upcoming_.size() && kept < std::size_t(paths.size()) &&
           upcoming_[kept].path == paths.at(qsizetype(kept)) &&
           upcoming_[kept].deck->wantedSlide() == slide)
        ++kept;
    // Closed last to first, so that no later file is left loading while an earlier one goes.
    while (upcoming_.size() > kept) upcoming_.pop_back();
    for (qsizetype i = qsizetype(kept); i < paths.size(); ++i)
        upcoming_.push_back({paths.at(i), std::make_shared<DeckState>(slide), 0, {}});
}

LoadAheadQueue::Reached LoadAheadQueue::reach(const QString& path) {
    const auto at = std::find_if(upcoming_.begin(), upcoming_.end(),
                                 [&](const Entry& entry) { return entry.path == path; });
    if (at == upcoming_.end()) return {};
    // The load and the state are moved out before the erase, so the erase destroys only the loads
    // of the files passed over.
    Reached reached{std::move(at->load), std::move(at->deck), 0};
    reached.wantedSlide = reached.deck->wantedSlide();
    upcoming_.erase(upcoming_.begin(), at + 1);
    return reached;
}

std::optional<QString> LoadAheadQueue::nextToLoad() const {
    for (const Entry& entry : upcoming_) {
        if (!entry.load) return entry.path;
    }
    return std::nullopt;
}

std::shared_ptr<DeckState> LoadAheadQueue::nextDeck() const {
    for (const Entry& entry : upcoming_) {
        if (!entry.load) return entry.deck;
    }
    return nullptr;
}

void LoadAheadQueue::loading(OfficeKey office, std::unique_ptr<AheadLoad> load) {
    for (Entry& entry : upcoming_) {
        if (!entry.load) {
            entry.office = office;
            entry.load = std::move(load);
            return;
        }
    }
}

AheadLoad* LoadAheadQueue::loadOf(const QString& path) const {
    const auto at = std::find_if(upcoming_.begin(), upcoming_.end(),
                                 [&](const Entry& entry) { return entry.path == path; });
    return at == upcoming_.end() ? nullptr : at->load.get();
}

bool LoadAheadQueue::working(OfficeKey office) const {
    return std::any_of(upcoming_.begin(), upcoming_.end(), [&](const Entry& entry) {
        // A load whose deck no longer needs its office does not count here, though holds() still
        // counts it.
        return entry.load && entry.office == office && entry.deck->needsOffice();
    });
}

int LoadAheadQueue::holds(OfficeKey office) const {
    return int(std::count_if(upcoming_.begin(), upcoming_.end(), [&](const Entry& entry) {
        return entry.load && entry.office == office;
    }));
}

std::optional<std::size_t> LoadAheadQueue::firstHeld(OfficeKey office) const {
    for (std::size_t i = 0; i < upcoming_.size(); ++i) {
        if (upcoming_[i].load && upcoming_[i].office == office) return i;
    }
    return std::nullopt;
}

void LoadAheadQueue::clear() {
    while (!upcoming_.empty()) upcoming_.pop_back();
}

}  // namespace slidevane
