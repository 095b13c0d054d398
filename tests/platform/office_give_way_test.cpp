// Which office of the pool gives way: for memory, never one with the job's deck, idle offices
// before those holding decks loaded ahead, and of those the one whose decks the job needs last;
// for a stall, only an office stopped for the whole bound while another can take its deck.
#include "platform/office/office_give_way.h"
#include "platform/office/running_offices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

using namespace slidevane;
using namespace std::chrono_literals;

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

TEST(OfficeGiveWay, AStoppedOfficeTheJobWaitsForGivesWayAfterTheBound) {
    using Stall = OfficeGiveWay::Stall;
    const struct Case {
        const char* what;
        std::optional<std::chrono::milliseconds> stoppedFor;
        bool anotherFree;
        Stall decision;
    } cases[] = {
        {"it runs (a long load, say)", std::nullopt, true, Stall::Wait},
        {"stopped a moment", 100ms, true, Stall::Wait},
        {"stopped just short of the bound", 2999ms, true, Stall::Wait},
        {"stopped for the bound", 3000ms, true, Stall::Move},
        {"stopped for long", 60000ms, true, Stall::Move},
        {"stopped for long, but no other office to take the deck", 60000ms, false, Stall::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OfficeGiveWay::forStall(c.stoppedFor, 3000ms, c.anotherFree), c.decision);
    }
}

// A stopped process shows as such in /proc, a running or sleeping one does not.
TEST(OfficeGiveWay, AStoppedProcessIsToldFromItsStateInProc) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const struct {
        qint64 pid;
        const char* state;
        bool stopped;
    } cases[] = {
        {101, "S (sleeping)", false},    {102, "R (running)", false},    {103, "T (stopped)", true},
        {104, "t (tracing stop)", true}, {105, "D (disk sleep)", false}, {106, "Z (zombie)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        QDir(root.path()).mkpath(QString::number(c.pid));
        QFile status(root.filePath(QStringLiteral("%1/status").arg(c.pid)));
        ASSERT_TRUE(status.open(QIODevice::WriteOnly));
        status.write(QStringLiteral("Name:\tsoffice.bin\nUmask:\t0022\nState:\t%1\nPPid:\t1\n")
                         .arg(QLatin1String(c.state))
                         .toUtf8());
        status.close();
        EXPECT_EQ(ProcessStopped(root.path(), c.pid), c.stopped);
    }
    EXPECT_FALSE(ProcessStopped(root.path(), 999)) << "a process that is gone";
}

}  // namespace
