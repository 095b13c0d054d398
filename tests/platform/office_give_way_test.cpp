// Which office of the pool gives way: for memory, never one with the job's deck, idle offices
// before those holding decks loaded ahead, and of those the one whose decks the job needs last.
#include "platform/office/office_give_way.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace slidevane;

namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
using Role = OfficeGiveWay::Role;

TEST(OfficeGiveWay, OfficesGiveWayForMemoryOnlyWhenTheyHoldNoDeckOfTheJob) {
    const struct Case {
        const char* what;
        std::vector<OfficeGiveWay::Office> offices;  // id, resident, role, first deck
        std::uint64_t limit;
        std::vector<std::size_t> ended;
    } cases[] = {
        {"together under the limit",
         {{0, 500 * kMiB, Role::Job, 0}, {1, 400 * kMiB, Role::Ahead, 1}},
         1000 * kMiB,
         {}},
        {"exactly the limit",
         {{0, 600 * kMiB, Role::Job, 0}, {1, 400 * kMiB, Role::Ahead, 1}},
         1000 * kMiB,
         {}},
        {"no limit", {{0, 6000 * kMiB, Role::Job, 0}, {1, 4000 * kMiB, Role::Ahead, 1}}, 0, {}},
        {"over: the office loading ahead gives way",
         {{0, 700 * kMiB, Role::Job, 0}, {1, 400 * kMiB, Role::Ahead, 1}},
         1000 * kMiB,
         {1}},
        {"over: the decks needed last give way first, and only as many as it takes",
         {{0, 500 * kMiB, Role::Job, 0},
          {1, 300 * kMiB, Role::Ahead, 1},
          {2, 300 * kMiB, Role::Ahead, 3}},
         1000 * kMiB,
         {2}},
        {"over: the decks needed last, then the next",
         {{0, 500 * kMiB, Role::Job, 0},
          {1, 300 * kMiB, Role::Ahead, 3},
          {2, 300 * kMiB, Role::Ahead, 1}},
         700 * kMiB,
         {1, 2}},
        {"over: an idle office goes before any that loads ahead, the largest idle first",
         {{0, 500 * kMiB, Role::Job, 0},
          {1, 300 * kMiB, Role::Ahead, 5},
          {2, 150 * kMiB, Role::Idle, 0},
          {3, 250 * kMiB, Role::Idle, 0}},
         850 * kMiB,
         {3, 2}},
        // The job's offices are judged by their own limit; the others make what room they can.
        {"over with the job's offices alone",
         {{0, 900 * kMiB, Role::Job, 0},
          {1, 300 * kMiB, Role::Job, 0},
          {2, 200 * kMiB, Role::Ahead, 1}},
         1000 * kMiB,
         {2}},
        {"one office, the job's, over the pool's limit",
         {{0, 1200 * kMiB, Role::Job, 0}},
         1000 * kMiB,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OfficeGiveWay::forMemory(c.offices, c.limit), c.ended);
    }
}

}  // namespace
