// The pool's scheduler without an office: a fake stands for the offices, so every case runs in
// milliseconds and no timing decides an outcome. Decks are handed out in list order whatever the
// number of offices, each office holds no more than it may, the picture and memory budgets hold,
// an office's end is laid at the right deck, and a stop or a signal leaves no deck half-way.
#include "platform/office/office_scheduler.h"
#include "platform/office/deck_state.h"
#include "platform/office/office_tunables.h"
#include "support/fake_offices.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

using State = SchedulerOffices::State;
using Stage = DeckStage;
using Verdict = OfficeScheduler::Verdict;
using End = FakeOffices::End;

constexpr qint64 kMiB = qint64(1) << 20;

QStringList Decks(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) paths << QStringLiteral("/decks/%1.pptx").arg(i);
    return paths;
}

OfficeScheduler::Budget NoLimits() {
    return {512 * kMiB, 8192 * kMiB, 0, 0};
}

Verdict BlameOf(DeckState& deck, const FakeOffices& offices, OfficeKey key) {
    return OfficeScheduler::blame(deck, offices.alive(key), [&](std::uint64_t call) {
        return offices.endedAfterCall(key, call);
    });
}

// ---------------------------------------------------------------------------------------------
// Which office loads which deck.

TEST(SchedulerOrder, TheFirstRoundFollowsTheOrderOfPreference) {
    const struct Case {
        const char* what;
        std::vector<State> offices;
        // The office that loads each deck of the list, in order.
        std::vector<int> loadedIn;
    } cases[] = {
        {"one office that runs", {State::Running}, {0}},
        {"two that run", {State::Running, State::Running}, {0, 1}},
        {"running before starting before free",
         {State::Free, State::Starting, State::Running},
         {2, 1, 0}},
        {"eight to start", std::vector<State>(8, State::Free), {0, 1, 2, 3, 4, 5, 6, 7}},
        {"eight, some running",
         {State::Free, State::Running, State::Free, State::Starting, State::Running, State::Free,
          State::Free, State::Free},
         {1, 4, 3, 0, 2, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOffices offices(int(c.offices.size()));
        for (std::size_t i = 0; i < c.offices.size(); ++i) offices.set(int(i), c.offices[i]);
        OfficeScheduler scheduler;
        scheduler.expect(Decks(20), 0);
        scheduler.handOut(offices, NoLimits(), 0);
        // Each office loads one deck while its load needs it.
        ASSERT_EQ(offices.loads().size(), c.loadedIn.size());
        for (std::size_t i = 0; i < c.loadedIn.size(); ++i) {
            EXPECT_EQ(offices.loads()[i].path, Decks(20)[qsizetype(i)]);
            EXPECT_EQ(offices.loads()[i].office, c.loadedIn[i]) << "deck " << i;
            EXPECT_EQ(offices.loads()[i].deck->stage(), Stage::Loading);
        }
    }
}

TEST(SchedulerOrder, AnOfficeWithADeckDrawnThroughTakesASecondOnlyAfterTheOthersHaveOne) {
    FakeOffices offices(3);
    OfficeScheduler scheduler;
    scheduler.expect(Decks(10), 0);
    scheduler.handOut(offices, NoLimits(), 0);
    ASSERT_EQ(offices.loads().size(), 3u);
    // The second office draws all of its deck: it may take another while it waits for the job.
    offices.drawThrough(offices.loads()[1]);
    scheduler.handOut(offices, NoLimits(), 0);
    ASSERT_EQ(offices.loads().size(), 4u);
    EXPECT_EQ(offices.loads()[3].office, 1);
    // With two held, it takes no third, whatever it has drawn.
    offices.drawThrough(offices.loads()[3]);
    scheduler.handOut(offices, NoLimits(), 0);
    EXPECT_EQ(offices.loads().size(), 4u);
    EXPECT_TRUE(scheduler.busy(offices, 1));
}

TEST(SchedulerOrder, AWholeJobLoadsEveryDeckOnceInListOrderWithOneTwoThreeAndEightOffices) {
    for (const int count : {1, 2, 3, 8}) {
        SCOPED_TRACE(count);
        FakeOffices offices(count, State::Free);
        OfficeScheduler scheduler;
        const QStringList decks = Decks(40);
        scheduler.expect(decks, 0);
        int loadedAhead = 0;
        for (const QString& path : decks) {
            scheduler.handOut(offices, NoLimits(), 0);
            // Offices come up, and each draws all it was given: the job is the slow part.
            for (int i = 0; i < count; ++i) {
                if (offices.state(i) == State::Starting) offices.started(i);
            }
            std::map<OfficeKey, int> held;
            for (const FakeOffices::Load& load : offices.loads()) {
                if (load.deck->stage() == Stage::Loading) offices.drawThrough(load);
                if (load.deck->needsOffice() || load.deck->stage() == Stage::DrawnThrough)
                    ++held[load.key];
            }
            for (const auto& [key, decksHeld] : held) EXPECT_LE(decksHeld, kLoadsAheadPerOffice);
            // The job opens the deck: loaded ahead by then, unless only one office serves it all.
            LoadAheadQueue::Reached reached = scheduler.reach(path);
            if (reached.load) {
                ++loadedAhead;
                reached.deck->closing();
                reached.deck->closed();
            }
        }
        // Handed out in list order, each deck once, and from the first deck on.
        for (std::size_t i = 0; i < offices.loads().size(); ++i)
            ASSERT_EQ(offices.loads()[i].path, decks[qsizetype(i)]);
        EXPECT_EQ(loadedAhead, int(offices.loads().size()));
        EXPECT_EQ(loadedAhead, decks.size());
    }
}

TEST(SchedulerOrder, AnOfficeWhoseJobDeckStillNeedsItLoadsNothingAhead) {
    FakeOffices offices(2);
    OfficeScheduler scheduler;
    auto deck = std::make_shared<DeckState>(0, Stage::Loaded);
    scheduler.jobOpened(deck, offices.key(0));
    scheduler.expect(Decks(4), 0);
    scheduler.handOut(offices, NoLimits(), 0);
    ASSERT_EQ(offices.loads().size(), 1u);
    EXPECT_EQ(offices.loads()[0].office, 1);
    // The job has drawn all it wants of it: the office takes the next deck while it waits.
    deck->drawnThrough(0);
    scheduler.handOut(offices, NoLimits(), 0);
    ASSERT_EQ(offices.loads().size(), 2u);
    EXPECT_EQ(offices.loads()[1].office, 0);
}

TEST(SchedulerOrder, AnOfficeThatWillNotStartStopsTheHandOut) {
    FakeOffices offices(3, State::Free);
    offices.refuseStarts();
    OfficeScheduler scheduler;
    scheduler.expect(Decks(5), 0);
    scheduler.handOut(offices, NoLimits(), 0);
    EXPECT_TRUE(offices.loads().empty());
    EXPECT_EQ(offices.starts(), 0);
}

TEST(SchedulerOrder, ANewJobKeepsOnlyTheLoadsOfTheSameFirstFilesAndSlide) {
    FakeOffices offices(3);
    OfficeScheduler scheduler;
    scheduler.expect(Decks(5), 2);
    scheduler.handOut(offices, NoLimits(), 0);
    ASSERT_EQ(offices.loads().size(), 3u);
    EXPECT_EQ(offices.loads()[0].deck->wantedSlide(), 2);
    // The same first two files: their loads stay; the third goes.
    scheduler.expect(QStringList{Decks(5)[0], Decks(5)[1], QStringLiteral("/other.pptx")}, 2);
    EXPECT_EQ(offices.loads()[0].deck->stage(), Stage::Loading);
    EXPECT_EQ(offices.loads()[1].deck->stage(), Stage::Loading);
    EXPECT_EQ(offices.loads()[2].deck->stage(), Stage::Closed);
    // Another slide: nothing loaded ahead is of use.
    scheduler.expect(Decks(5), 3);
    EXPECT_EQ(offices.loads()[0].deck->stage(), Stage::Closed);
    const LoadAheadQueue::Reached reached = scheduler.reach(Decks(5)[0]);
    EXPECT_EQ(reached.load, nullptr);
    EXPECT_EQ(reached.wantedSlide, 3);
    EXPECT_EQ(scheduler.reach(QStringLiteral("/never-announced.pptx")).wantedSlide, 0);
}

// ---------------------------------------------------------------------------------------------
// The budgets.

TEST(SchedulerBudget, OneDecksPicturesNeverTakeMoreThanItsShareOfThePools) {
    const struct Case {
        qint64 ahead;
        qint64 pool;
        int offices;
        qint64 perDeck;
    } cases[] = {
        {512 * kMiB, 8192 * kMiB, 1, 512 * kMiB},  // one deck's budget binds
        {512 * kMiB, 2048 * kMiB, 2, 512 * kMiB},  // exactly its share
        {512 * kMiB, 1536 * kMiB, 3, 256 * kMiB},  // the pool's share binds
        {512 * kMiB, 1024 * kMiB, 8, 64 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offices);
        const OfficeScheduler::Budget budget{c.ahead, c.pool, 0, 0};
        EXPECT_EQ(OfficeScheduler::pictureBudget(budget, c.offices), c.perDeck);
        FakeOffices offices(c.offices);
        OfficeScheduler scheduler;
        scheduler.expect(Decks(20), 0);
        scheduler.handOut(offices, budget, 0);
        ASSERT_FALSE(offices.loads().empty());
        for (const FakeOffices::Load& load : offices.loads())
            EXPECT_EQ(load.pictureBudget, c.perDeck);
        // Every office holding as many loads ahead as it may stays within the pool's budget.
        EXPECT_LE(c.perDeck * kLoadsAheadPerOffice * c.offices, c.pool);
    }
}

TEST(SchedulerBudget, LoadsWaitWhileTheOfficesTogetherLeaveNoRoomForAnother) {
    const std::uint64_t gib = std::uint64_t(1) << 30;
    const struct Case {
        const char* what;
        std::uint64_t limit;
        std::uint64_t resident;
        std::size_t loads;
    } cases[] = {
        {"no limit", 0, 100 * gib, 8},
        {"room for two", 6 * gib, 4 * gib, 2},
        {"room for exactly one", 4 * gib, 3 * gib, 1},
        {"none", 4 * gib, 3 * gib + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOffices offices(8);
        OfficeScheduler scheduler;
        scheduler.expect(Decks(20), 0);
        scheduler.handOut(offices, {512 * kMiB, 8192 * kMiB, c.limit, gib}, c.resident);
        EXPECT_EQ(offices.loads().size(), c.loads);
    }
}

// ---------------------------------------------------------------------------------------------
// Whom an office's end is laid at.

// Where a deck is when its office ends.
enum class At { Loading, Loaded, DrawingAhead, DrawnThroughByTheJob, DrawnThroughAhead };

TEST(SchedulerBlame, AnOfficesEndIsLaidAtTheDeckWhoseCallItEndedIn) {
    const struct Case {
        At at;
        End end;
        Verdict verdict;
    } cases[] = {
        {At::Loading, End::KilledFromOutside, Verdict::Blamed},
        {At::Loading, End::CrashedInCall, Verdict::Blamed},
        {At::Loading, End::KilledByWatchdog, Verdict::Blamed},
        {At::Loaded, End::KilledFromOutside, Verdict::Blamed},
        {At::Loaded, End::CrashedInCall, Verdict::Blamed},
        {At::Loaded, End::KilledByWatchdog, Verdict::Blamed},
        {At::DrawingAhead, End::KilledFromOutside, Verdict::Blamed},
        {At::DrawingAhead, End::CrashedInCall, Verdict::Blamed},
        {At::DrawingAhead, End::KilledByWatchdog, Verdict::Blamed},
        // The job drew it to its end itself: no call is recorded, and nothing is spared.
        {At::DrawnThroughByTheJob, End::CrashedInCall, Verdict::Blamed},
        {At::DrawnThroughByTheJob, End::KilledByWatchdog, Verdict::Blamed},
        // Drawn ahead through: a later call ended the office, which was not this deck's.
        {At::DrawnThroughAhead, End::CrashedInCall, Verdict::Spared},
        {At::DrawnThroughAhead, End::KilledByWatchdog, Verdict::Spared},
        // Killed from outside: the deck the user sees is the one it was killed for.
        {At::DrawnThroughAhead, End::KilledFromOutside, Verdict::Blamed},
        // The pool ended it to make room: nothing it loaded is of use.
        {At::DrawnThroughAhead, End::GaveWay, Verdict::Blamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << int(c.at) << ", end " << int(c.end));
        FakeOffices offices(1);
        OfficeScheduler scheduler;
        scheduler.expect(Decks(1), 0);
        scheduler.handOut(offices, NoLimits(), 0);
        ASSERT_EQ(offices.loads().size(), 1u);
        const FakeOffices::Load& load = offices.loads()[0];
        offices.call(0);
        if (c.at == At::Loaded) load.deck->loaded();
        if (c.at == At::DrawingAhead || c.at == At::DrawnThroughByTheJob)
            FakeOffices::finishLoad(load);
        if (c.at == At::DrawnThroughByTheJob) load.deck->drawnThrough(0);
        if (c.at == At::DrawnThroughAhead) offices.drawThrough(load);
        EXPECT_EQ(BlameOf(*load.deck, offices, load.key), Verdict::Runs);
        offices.end(0, c.end);
        EXPECT_EQ(BlameOf(*load.deck, offices, load.key), c.verdict);
        EXPECT_EQ(load.deck->stage() == Stage::OutlivedOffice, c.verdict == Verdict::Spared);
    }
}

TEST(SchedulerBlame, AnOfficeThatEndsLoadingASecondDeckIsLaidAtThatDeckOnly) {
    for (const End end : {End::CrashedInCall, End::KilledByWatchdog, End::KilledFromOutside}) {
        SCOPED_TRACE(int(end));
        FakeOffices offices(1);
        OfficeScheduler scheduler;
        scheduler.expect(Decks(3), 0);
        scheduler.handOut(offices, NoLimits(), 0);
        ASSERT_EQ(offices.loads().size(), 1u);
        offices.drawThrough(offices.loads()[0]);
        // Drawn through, the office takes the second deck ahead, and ends in that load.
        scheduler.handOut(offices, NoLimits(), 0);
        ASSERT_EQ(offices.loads().size(), 2u);
        const FakeOffices::Load first = offices.loads()[0];
        const FakeOffices::Load second = offices.loads()[1];
        EXPECT_EQ(second.key, first.key);
        offices.end(0, end);
        offices.failLoad(second);
        const Verdict expected = end == End::KilledFromOutside ? Verdict::Blamed : Verdict::Spared;
        EXPECT_EQ(BlameOf(*first.deck, offices, first.key), expected);
        EXPECT_EQ(BlameOf(*second.deck, offices, second.key), Verdict::Blamed);
        EXPECT_EQ(second.deck->stage(), Stage::Failed);
        // The second deck is loaded again where the job is, where its failure shows.
        scheduler.reach(Decks(3)[0]);
        EXPECT_FALSE(second.deck->open());
        // A replacement office is started for the next deck; the failed load holds no place.
        scheduler.handOut(offices, NoLimits(), 0);
        ASSERT_EQ(offices.loads().size(), 3u);
        EXPECT_EQ(offices.loads()[2].path, Decks(3)[2]);
        EXPECT_NE(offices.loads()[2].key, first.key);
    }
}

TEST(SchedulerBlame, ADeckThatOutlivedItsOfficeIsReadBackWhole) {
    FakeOffices offices(1);
    OfficeScheduler scheduler;
    scheduler.expect(Decks(2), 0);
    scheduler.handOut(offices, NoLimits(), 0);
    const FakeOffices::Load load = offices.loads()[0];
    offices.drawThrough(load);
    offices.end(0, End::CrashedInCall);
    // Every slide the job copies from it asks again: the answer stays, the deck stays open.
    for (int slide = 1; slide <= 12; ++slide) {
        ASSERT_EQ(BlameOf(*load.deck, offices, load.key), Verdict::Spared) << slide;
        ASSERT_TRUE(load.deck->open());
    }
    LoadAheadQueue::Reached reached = scheduler.reach(Decks(2)[0]);
    ASSERT_NE(reached.load, nullptr);
    EXPECT_TRUE(reached.deck->closing());
    EXPECT_TRUE(reached.deck->closed());
}

// ---------------------------------------------------------------------------------------------
// Stop and a signal.

// Brings the first deck loaded ahead to `stage`.
void Reach(const FakeOffices::Load& load, FakeOffices& offices, Stage stage) {
    switch (stage) {
        case Stage::Loaded:
            load.deck->loaded();
            break;
        case Stage::DrawingAhead:
            FakeOffices::finishLoad(load);
            break;
        case Stage::DrawnThrough:
            offices.drawThrough(load);
            break;
        case Stage::OutlivedOffice:
            offices.drawThrough(load);
            offices.end(load.office, End::CrashedInCall);
            BlameOf(*load.deck, offices, load.key);
            break;
        case Stage::Closing:
            load.deck->loaded();
            load.deck->closing();
            break;
        case Stage::Failed:
            offices.failLoad(load);
            break;
        default:
            break;
    }
}

TEST(SchedulerStop, AStopOrASignalAtEveryStageLeavesEveryDeckClosedOrFailed) {
    const Stage stages[] = {Stage::Loading,      Stage::Loaded,         Stage::DrawingAhead,
                            Stage::DrawnThrough, Stage::OutlivedOffice, Stage::Closing,
                            Stage::Failed};
    for (const bool signal : {false, true}) {
        for (const Stage stage : stages) {
            SCOPED_TRACE(::testing::Message()
                         << (signal ? "signal" : "stop") << " at stage " << int(stage));
            FakeOffices offices(2);
            OfficeScheduler scheduler;
            scheduler.expect(Decks(6), 0);
            scheduler.handOut(offices, NoLimits(), 0);
            ASSERT_EQ(offices.loads().size(), 2u);
            Reach(offices.loads()[0], offices, stage);
            if (signal) {
                // Every office killed at once, and no start after.
                for (int i = 0; i < offices.count(); ++i) {
                    if (offices.state(i) != State::Free) offices.end(i, End::KilledFromOutside);
                }
                offices.refuseStarts();
                scheduler.handOut(offices, NoLimits(), 0);
                EXPECT_EQ(offices.loads().size(), 2u) << "nothing loads after the signal";
                for (const FakeOffices::Load& load : offices.loads()) {
                    if (load.deck->stage() == Stage::Loading) offices.failLoad(load);
                    if (load.deck->open()) {
                        EXPECT_NE(BlameOf(*load.deck, offices, load.key), Verdict::Runs);
                    }
                }
            }
            scheduler.clear();
            const std::vector<FakeOffices::Load> loads = offices.loads();
            for (const FakeOffices::Load& load : loads) {
                const Stage now = load.deck->stage();
                // A deck closing is finished by its helper thread, which the pool waits for.
                if (now == Stage::Closing) load.deck->closed();
                EXPECT_TRUE(load.deck->stage() == Stage::Closed ||
                            load.deck->stage() == Stage::Failed)
                    << int(load.deck->stage());
                EXPECT_FALSE(load.deck->needsOffice());
            }
            // Nothing is handed out once the queue is clear.
            scheduler.handOut(offices, NoLimits(), 0);
            EXPECT_EQ(offices.loads().size(), loads.size());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The shares the memory watch sees.

TEST(SchedulerShares, OfficesHoldingTheJobsDecksNeverGiveWay) {
    FakeOffices offices(4);
    offices.set(3, State::Free);
    OfficeScheduler scheduler;
    scheduler.expect(Decks(6), 0);
    auto jobDeck = std::make_shared<DeckState>(0, Stage::Loaded);
    scheduler.jobOpened(jobDeck, offices.key(1));
    offices.refuseStarts();
    scheduler.handOut(offices, NoLimits(), 0);
    // Office 0 loads the first deck, office 2 the second; office 1 is busy with the job's deck.
    ASSERT_EQ(offices.loads().size(), 2u);
    const std::vector<OfficeScheduler::Share> shares = scheduler.shares(offices);
    ASSERT_EQ(shares.size(), 3u);                         // the free place has no office
    EXPECT_EQ(shares[0].role, OfficeGiveWay::Role::Job);  // the first serves the job's loads
    EXPECT_EQ(shares[1].role, OfficeGiveWay::Role::Job);
    EXPECT_EQ(shares[2].role, OfficeGiveWay::Role::Ahead);
    EXPECT_EQ(shares[2].firstDeck, 1u);
    // The job closes its deck: that office holds nothing of the job any more.
    jobDeck->closing();
    jobDeck->closed();
    EXPECT_EQ(scheduler.shares(offices)[1].role, OfficeGiveWay::Role::Idle);
    // The office the job waits for stays.
    scheduler.setJobOffice(offices.key(2));
    EXPECT_EQ(scheduler.shares(offices)[2].role, OfficeGiveWay::Role::Job);
}

TEST(SchedulerShares, LoadsDroppedForANewSlideSizeLeaveTheJobsDeckItsOffice) {
    FakeOffices offices(2);
    OfficeScheduler scheduler;
    auto jobDeck = std::make_shared<DeckState>(0, Stage::Loaded);
    scheduler.jobOpened(jobDeck, offices.key(1));
    scheduler.expect(Decks(3), 0);
    scheduler.handOut(offices, NoLimits(), 0);
    ASSERT_EQ(offices.loads().size(), 1u);
    // Pictures drawn ahead at the old size are of no use; the deck the job draws still is.
    scheduler.dropLoads();
    EXPECT_EQ(offices.loads()[0].deck->stage(), Stage::Closed);
    EXPECT_TRUE(scheduler.busy(offices, 1));
    EXPECT_EQ(scheduler.shares(offices)[1].role, OfficeGiveWay::Role::Job);
}

// ---------------------------------------------------------------------------------------------
// A long deck split across an idle office.

// The job opens the second of two decks in office 0, wanting `slides` slides of it, `drawn` of
// them drawn ahead already; office 1 runs and holds nothing.
struct SplitScene {
    explicit SplitScene(int count = 2, qint32 slidesOfDeck = 100) : offices(count) {
        scheduler.expect(Decks(2), 0);
        scheduler.reach(Decks(2)[1]);
        scheduler.jobOpened(jobDeck, offices.key(0));
        ask = {true, 0, offices.key(0), slidesOfDeck, 0, kSplitLeastSlides};
    }
    std::optional<OfficeScheduler::Split> split() {
        return scheduler.split(offices, ask, budget, resident);
    }

    FakeOffices offices;
    OfficeScheduler scheduler;
    std::shared_ptr<DeckState> jobDeck = std::make_shared<DeckState>(0, Stage::Loaded);
    OfficeScheduler::SplitAsk ask;
    OfficeScheduler::Budget budget{64 * kMiB, 256 * kMiB, 0, 0};
    std::uint64_t resident = 0;
};

TEST(SchedulerSplit, ALongDeckSplitsOnlyWhenAnIdleOfficeCanDrawItsTailForLessThanItCosts) {
    const struct Case {
        const char* what;
        std::function<void(SplitScene&)> set;
        std::optional<qint32> first;  // where the idle office starts drawing; none: no split
    } cases[] = {
        // Load of a 100-slide deck: 3 + 31 slides; the job's office draws (100 + 34) / 2.
        {"a long deck, an idle office", [](SplitScene&) {}, 67},
        {"slides drawn ahead are the job's already", [](SplitScene& s) { s.ask.drawnAhead = 20; },
         20 + (80 + 34 + 1) / 2},
        {"too few left beside a long load", [](SplitScene& s) { s.ask.drawnAhead = 40; }, {}},
        {"a short deck", [](SplitScene& s) { s.ask.slides = kSplitLeastSlides - 1; }, {}},
        {"the shortest worth it", [](SplitScene& s) { s.ask.slides = kSplitLeastSlides; }, 12},
        {"a lowered threshold does not beat the load",
         [](SplitScene& s) {
             s.ask.slides = 8;
             s.ask.leastSlides = 2;
         },
         {}},
        {"never, by the setting", [](SplitScene& s) { s.ask.leastSlides = 0; }, {}},
        {"one slide chosen", [](SplitScene& s) { s.ask.wantedSlide = 2; }, {}},
        {"a deck the job did not announce", [](SplitScene& s) { s.ask.announced = false; }, {}},
        {"the other office is starting",
         [](SplitScene& s) { s.offices.set(1, State::Starting); },
         {}},
        {"the other office is free, not started",
         [](SplitScene& s) { s.offices.set(1, State::Free); },
         {}},
        {"no room in memory for a second load",
         [](SplitScene& s) {
             s.budget.memoryLimit = 1000;
             s.budget.memoryPerLoad = 400;
             s.resident = 700;
         },
         {}},
        {"decks still to load ahead",
         [](SplitScene& s) {
             s.scheduler.expect(Decks(4), 0);
             s.scheduler.reach(Decks(4)[1]);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitScene scene;
        c.set(scene);
        const std::optional<OfficeScheduler::Split> split = scene.split();
        ASSERT_EQ(split.has_value(), c.first.has_value());
        if (!split) continue;
        EXPECT_EQ(split->office, 1);
        EXPECT_EQ(split->first, *c.first);
    }
}

TEST(SchedulerSplit, OneOfficeOrOnlyBusyOnesNeverSplit) {
    SplitScene alone(1);
    EXPECT_FALSE(alone.split());
    // The other office holds a deck loaded ahead of a later job's list, or the job's own deck.
    SplitScene holding(3);
    holding.offices.set(2, State::Free);
    holding.scheduler.expect({Decks(2)[1], QStringLiteral("/decks/later.pptx")}, 0);
    holding.scheduler.reach(Decks(2)[1]);
    holding.offices.refuseStarts();
    holding.scheduler.handOut(holding.offices, NoLimits(), 0);
    ASSERT_EQ(holding.offices.loads().size(), 1u);
    EXPECT_EQ(holding.offices.loads()[0].office, 1);
    EXPECT_FALSE(holding.split());
    SplitScene jobs(2);
    jobs.ask.jobOffice = jobs.offices.key(1);
    EXPECT_FALSE(jobs.split()) << "both offices draw decks of the job";
}

TEST(SchedulerSplit, TheSharesPicturesFitTheIdleOfficesPartOfThePoolsBudget) {
    for (const int count : {2, 3, 8}) {
        SCOPED_TRACE(count);
        SplitScene scene(count);
        const std::optional<OfficeScheduler::Split> split = scene.split();
        ASSERT_TRUE(split);
        EXPECT_EQ(split->pictureBudget,
                  OfficeScheduler::pictureBudget(scene.budget, count) * kLoadsAheadPerOffice);
        EXPECT_LE(split->pictureBudget * count, scene.budget.poolPictureBudget);
    }
}

TEST(SchedulerSplit, AShareKeepsItsOfficeUntilDrawnThroughAndThenFreesIt) {
    SplitScene scene;
    const std::optional<OfficeScheduler::Split> split = scene.split();
    ASSERT_TRUE(split);
    auto share = std::make_shared<DeckState>(0);
    scene.scheduler.sharing(share, scene.offices.key(split->office));
    EXPECT_EQ(share->stage(), Stage::Loading);
    for (const Stage stage : {Stage::Loading, Stage::Loaded, Stage::DrawingAhead}) {
        if (stage == Stage::Loaded) share->loaded();
        if (stage == Stage::DrawingAhead) share->drawingAhead();
        SCOPED_TRACE(int(stage));
        EXPECT_TRUE(scene.scheduler.busy(scene.offices, 1));
        EXPECT_TRUE(scene.scheduler.shares(scene.offices.key(1)));
        EXPECT_FALSE(scene.split()) << "no second share in the office";
        // A next job's deck waits for another office.
        scene.scheduler.expect({QStringLiteral("/decks/next.pptx")}, 0);
        scene.offices.refuseStarts();
        scene.scheduler.handOut(scene.offices, NoLimits(), 0);
        EXPECT_TRUE(scene.offices.loads().empty());
        scene.scheduler.expect({}, 0);
    }
    share->drawnThrough(7);
    EXPECT_FALSE(scene.scheduler.busy(scene.offices, 1));
    EXPECT_FALSE(scene.scheduler.shares(scene.offices.key(1)));
}

TEST(SchedulerSplit, TheJobTakesASharesPicturesOnlyWhileItsOfficeRunsAndHasTheDeck) {
    // Anything else leaves the slides to the job's office, where a failure shows as with one.
    const struct Case {
        Stage stage;
        bool alive;
        bool stands;
    } cases[] = {
        {Stage::Queued, true, false},        {Stage::Loading, true, false},
        {Stage::Loaded, true, true},         {Stage::DrawingAhead, true, true},
        {Stage::DrawnThrough, true, true},   {Stage::Failed, true, false},
        {Stage::Closing, true, false},       {Stage::Closed, true, false},
        {Stage::Loaded, false, false},       {Stage::DrawingAhead, false, false},
        {Stage::DrawnThrough, false, false}, {Stage::OutlivedOffice, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << int(c.stage) << " alive " << c.alive);
        DeckState share(0, c.stage);
        EXPECT_EQ(OfficeScheduler::shareStands(share, c.alive), c.stands);
    }
}

TEST(SchedulerSplit, AStopOrASignalEndsTheShareAndFreesItsOffice) {
    for (const bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "signal" : "stop");
        SplitScene scene;
        ASSERT_TRUE(scene.split());
        auto share = std::make_shared<DeckState>(0);
        scene.scheduler.sharing(share, scene.offices.key(1));
        share->loaded();
        share->drawingAhead();
        const OfficeKey key = scene.offices.key(1);
        if (signal) {
            scene.offices.end(1, End::KilledFromOutside);
            // Its office ended: nothing more of it is taken, and no deck of the job is blamed.
            EXPECT_FALSE(OfficeScheduler::shareStands(*share, scene.offices.alive(key)));
            EXPECT_EQ(BlameOf(*scene.jobDeck, scene.offices, scene.offices.key(0)), Verdict::Runs);
            scene.scheduler.clear();
        } else {
            // The job closes its deck: the share closes with it.
            share->closing();
            share->closed();
            EXPECT_FALSE(OfficeScheduler::shareStands(*share, true));
        }
        EXPECT_FALSE(scene.scheduler.shares(key));
        EXPECT_FALSE(scene.scheduler.busy(scene.offices, 1));
        EXPECT_FALSE(scene.scheduler.shares(scene.offices.key(1)));
    }
}

// ---------------------------------------------------------------------------------------------
// One deck state.

TEST(DeckStateTest, MovesOnlyAlongItsTable) {
    const std::vector<Stage> all = {Stage::Queued,       Stage::Loading,        Stage::Loaded,
                                    Stage::DrawingAhead, Stage::DrawnThrough,   Stage::Closing,
                                    Stage::Closed,       Stage::OutlivedOffice, Stage::Failed};
    const std::map<Stage, std::vector<Stage>> table = {
        {Stage::Queued, {Stage::Loading, Stage::Closed}},
        {Stage::Loading, {Stage::Loaded, Stage::Failed, Stage::Closed}},
        {Stage::Loaded, {Stage::DrawingAhead, Stage::DrawnThrough, Stage::Closing, Stage::Closed}},
        {Stage::DrawingAhead, {Stage::DrawnThrough, Stage::Closing, Stage::Closed}},
        {Stage::DrawnThrough, {Stage::OutlivedOffice, Stage::Closing, Stage::Closed}},
        {Stage::OutlivedOffice, {Stage::Closing, Stage::Closed}},
        {Stage::Closing, {Stage::Closed}},
        {Stage::Closed, {}},
        {Stage::Failed, {}},
    };
    for (const Stage from : all) {
        for (const Stage to : all) {
            const std::vector<Stage>& allowed = table.at(from);
            const bool expected = std::find(allowed.begin(), allowed.end(), to) != allowed.end();
            EXPECT_EQ(DeckState::allowed(from, to), expected) << int(from) << " -> " << int(to);
        }
    }
}

TEST(DeckStateTest, AHelperThatFinishesAfterTheCloseLeavesTheDeckClosed) {
    DeckState deck(3, Stage::Loading);
    EXPECT_TRUE(deck.needsOffice());
    EXPECT_TRUE(deck.loaded());
    EXPECT_TRUE(deck.open());
    EXPECT_TRUE(deck.drawingAhead());
    EXPECT_TRUE(deck.closing());
    EXPECT_FALSE(deck.open());
    // The drawing ahead ends after the job closed the deck.
    EXPECT_FALSE(deck.drawnThrough(7));
    EXPECT_EQ(deck.drawnThroughCall(), 0u);
    EXPECT_TRUE(deck.closed());
    EXPECT_FALSE(deck.closed());
    EXPECT_EQ(deck.stage(), Stage::Closed);
    EXPECT_EQ(deck.wantedSlide(), 3);
}

TEST(DeckStateTest, TheOfficesCallIsKeptWhicheverMarksDrawnThroughFirst) {
    // The helper that drew the deck ahead marks it first, or the job, having read the last
    // picture back a moment sooner: either way the office's call counts.
    for (const bool helperFirst : {true, false}) {
        DeckState deck(0, Stage::DrawingAhead);
        if (helperFirst) {
            EXPECT_TRUE(deck.drawnThrough(5));
            EXPECT_FALSE(deck.drawnThrough(0));
        } else {
            EXPECT_TRUE(deck.drawnThrough(0));
            EXPECT_TRUE(deck.drawnThrough(5));
        }
        EXPECT_FALSE(deck.drawnThrough(9));
        EXPECT_EQ(deck.drawnThroughCall(), 5u);
        EXPECT_FALSE(deck.needsOffice());
        EXPECT_TRUE(deck.open());
    }
}

}  // namespace
