#include "platform/office/load_ahead_queue.h"

#include <algorithm>

namespace slidevane {

void LoadAheadQueue::expect(const QStringList& paths, qint16 slide) {
    // What was loaded ahead is of use only where the new job opens the same files first, and
    // only for the same slide.
    std::size_t kept = 0;
    if (slide == slide_) {
        while (kept < upcoming_.size() && kept < std::size_t(paths.size()) &&
               upcoming_[kept].path == paths.at(qsizetype(kept)))
            ++kept;
    }
    // Closed last to first, so that no later file is left loading while an earlier one goes.
    while (upcoming_.size() > kept) upcoming_.pop_back();
    for (qsizetype i = qsizetype(kept); i < paths.size(); ++i)
        upcoming_.push_back({paths.at(i), {}});
    slide_ = slide;
}

std::unique_ptr<OfficePrefetch> LoadAheadQueue::reach(const QString& path) {
    const auto at = std::find_if(upcoming_.begin(), upcoming_.end(),
                                 [&](const Entry& entry) { return entry.path == path; });
    if (at == upcoming_.end()) return nullptr;
    std::unique_ptr<OfficePrefetch> load = std::move(at->load);
    upcoming_.erase(upcoming_.begin(), at + 1);
    return load;
}

bool LoadAheadQueue::announces(const QString& path) const {
    return std::any_of(upcoming_.begin(), upcoming_.end(),
                       [&](const Entry& entry) { return entry.path == path; });
}

std::optional<QString> LoadAheadQueue::nextToLoad() const {
    for (const Entry& entry : upcoming_) {
        if (!entry.load) return entry.path;
    }
    return std::nullopt;
}

void LoadAheadQueue::loading(std::unique_ptr<OfficePrefetch> load) {
    for (Entry& entry : upcoming_) {
        if (!entry.load) {
            entry.load = std::move(load);
            return;
        }
    }
}

const OfficePrefetch* LoadAheadQueue::loadOf(const QString& path) const {
    const auto at = std::find_if(upcoming_.begin(), upcoming_.end(),
                                 [&](const Entry& entry) { return entry.path == path; });
    return at == upcoming_.end() ? nullptr : at->load.get();
}

bool LoadAheadQueue::working(const OfficeConnection* office) const {
    return std::any_of(upcoming_.begin(), upcoming_.end(), [&](const Entry& entry) {
        return entry.load && entry.load->office().get() == office && entry.load->needsOffice();
    });
}

int LoadAheadQueue::holds(const OfficeConnection* office) const {
    return int(std::count_if(upcoming_.begin(), upcoming_.end(), [&](const Entry& entry) {
        return entry.load && entry.load->office().get() == office;
    }));
}

std::optional<std::size_t> LoadAheadQueue::firstHeld(const OfficeConnection* office) const {
    for (std::size_t i = 0; i < upcoming_.size(); ++i) {
        if (upcoming_[i].load && upcoming_[i].load->office().get() == office) return i;
    }
    return std::nullopt;
}

void LoadAheadQueue::clear() {
    while (!upcoming_.empty()) upcoming_.pop_back();
}

}  // namespace slidevane
