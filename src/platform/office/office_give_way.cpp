/*
 * Pure decisions on measured values: forMemory sums what all offices hold, then ends idle and
 * ahead offices in order until the total fits; forStall moves a deck only from an office stopped
 * long enough.
 */
#include "platform/office/office_give_way.h"

#include <algorithm>
#include <numeric>

namespace slidevane {

std::vector<std::size_t> OfficeGiveWay::forMemory(std::vector<Office> offices,
                                                  std::uint64_t limit) {
    std::uint64_t total = std::accumulate(
        offices.begin(), offices.end(), std::uint64_t(0),
        [](std::uint64_t sum, const Office& office) { return sum + office.resident; });
    if (limit == 0 || total <= limit) return {};
    // Job offices still count in the total but are never chosen.
    std::erase_if(offices, [](const Office& office) { return office.role == Role::Job; });
    // Example: idle 300 MiB, idle 500 MiB, ahead at deck 2, ahead at deck 5 sort as idle 500, idle
    // 300, deck 5, deck 2.
    std::stable_sort(offices.begin(), offices.end(), [](const Office& a, const Office& b) {
        if (a.role != b.role) return a.role == Role::Idle;
        if (a.role == Role::Idle) return a.resident > b.resident;
        return a.firstDeck > b.firstDeck;
    });
    std::vector<std::size_t> ended;
    for (const Office& office : offices) {
        if (total <= limit) break;
        ended.push_back(office.id);
        // min keeps the unsigned total from wrapping below zero.
        total -= std::min(total, office.resident);
    }
    return ended;
}

OfficeGiveWay::Stall OfficeGiveWay::forStall(std::optional<std::chrono::milliseconds> stoppedFor,
                                             std::chrono::milliseconds bound, bool anotherFree) {
    return stoppedFor && *stoppedFor >= bound && anotherFree ? Stall::Move : Stall::Wait;
}

}  // namespace slidevane
