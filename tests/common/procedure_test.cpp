// Statements whose outcome comes later: reported at their own line, in the order they began.
#include "common/procedure.h"
#include "common/failure.h"
#include "common/location_tags.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace slidevane;
using slidevane::testing::FakePrompts;

namespace {

// Outcomes whose coming the test decides; each records when it is taken.
class Outcomes {
  public:
    // The first function reports whether the outcome has come by reading a shared flag that starts
    // at `ready`. The second function takes it: it records the name and, when `fails`, throws
    // DiskFull with the name plus " failed". The flag is also filed under the name so that come()
    // can set it later.
    Outcome make(const QString& name, bool fails, bool ready = false) {
        auto come = std::make_shared<bool>(ready);
        comes_[name] = come;
        return Outcome{[come] { return *come; },
                       [this, name, fails] {
                           taken << name;
                           if (fails)
                               throw Failure(fail::DiskFull, name + QStringLiteral(" failed"));
                       }};
    }
    // at() throws for a name that make() never filed.
    void come(const QString& name) { *comes_.at(name) = true; }

    QStringList taken;

  private:
    std::map<QString, std::shared_ptr<bool>> comes_;
};

// A statement that fails at once, giving the reports something to come after.
void failing() {
    throw Failure(fail::ObjectNotSet);
}

}  // namespace

TEST(ProcedureLater, AnOutcomeIsReportedAtItsLineBeforeAnyLaterReport) {
    const struct {
        const char* name;
        std::function<void(Procedure&)> after;  // what follows the pending statements
        QStringList lines;
        QStringList taken;
    } cases[] = {
        {"a later statement fails",
         [](Procedure& p) { p.run(106, failing); },
         {"100", "102", "106"},
         {"102", "104"}},
        {"a later test fails",
         [](Procedure& p) {
             EXPECT_TRUE(p.test(106, [] {
                 failing();
                 return false;
             }));
         },
         {"100", "102", "106"},
         {"102", "104"}},
        {"a later start fails",
         [](Procedure& p) {
             // A start that throws makes later() return false and reports at 106, after the
             // pending outcomes are taken.
             EXPECT_FALSE(p.later(106, []() -> Outcome {
                 failing();
                 return {};
             }));
         },
         {"100", "102", "106"},
         {"102", "104"}},
        {"settled at the end",
         [](Procedure& p) {
             p.run(106, [] {});
             p.settle();
         },
         {"100", "102"},
         {"102", "104"}},
        {"nothing settles them", [](Procedure& p) { p.run(106, [] {}); }, {"100"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrompts prompts;
        Outcomes outcomes;
        Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
        p.run(100, failing);
        EXPECT_TRUE(p.later(102, [&] { return outcomes.make("102", true); }));
        EXPECT_TRUE(p.later(104, [&] { return outcomes.make("104", false); }));
        EXPECT_EQ(p.pending(), 2);
        c.after(p);
        EXPECT_EQ(prompts.reportedLines(), c.lines);
        EXPECT_EQ(outcomes.taken, c.taken);
        if (c.lines.size() > 1) {
            // The second report is 102's own: its failure text followed by the location tag and
            // its own line, not the line that forced it.
            EXPECT_TRUE(prompts.failureTexts()[1].startsWith(
                "102 failed\r\nin Pelmora2021/08/31.Powerpoint.SaveEachSlideAsImage at line 102"));
            EXPECT_EQ(p.pending(), 0);
        }
    }
}

// settle(n) takes from the front while outcomes have come, stops at the first that has not, and
// waits only while more than n remain pending.
TEST(ProcedureLater, SettlingTakesWhatHasComeInOrderAndWaitsOnlyBeyondTheLimit) {
    FakePrompts prompts;
    Outcomes outcomes;
    Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
    for (const char* name : {"1", "2", "3", "4"})
        p.later(132, [&] { return outcomes.make(name, false); });
    outcomes.come("1");
    outcomes.come("3");
    outcomes.come("4");
    // Outcome 1 is taken; 2 has not come and three remain, which is not more than 3, so nothing
    // waits and 3 and 4 stay queued behind 2.
    p.settle(3);
    // The second has not come: the third and fourth wait behind it, however ready.
    EXPECT_EQ(outcomes.taken, QStringList{"1"});
    EXPECT_EQ(p.pending(), 3);
    p.settle(3);
    EXPECT_EQ(outcomes.taken, QStringList{"1"});
    // Down to one: the second is waited for, the fourth has come and goes too.
    p.settle(1);
    EXPECT_EQ(outcomes.taken, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(p.pending(), 0);
    // Every take succeeded, so no message of any kind was shown.
    EXPECT_TRUE(prompts.messages.empty());
}

// Outcome 132 calls quiet() and then throws: its own failure is still reported. The failure of 134
// and the statement at 136 are silenced, though 134 is still taken, in order, when 136 flushes the
// queue.
TEST(ProcedureLater, QuietFromAnOutcomeSilencesWhatFollowsButNotItself) {
    FakePrompts prompts;
    Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
    QStringList taken;
    p.later(132, [&] {
        return Outcome{nullptr, [&] {
                           taken << "132";
                           p.quiet();
                           throw Failure(fail::DiskFull);
                       }};
    });
    p.later(134, [&] {
        return Outcome{nullptr, [&] {
                           taken << "134";
                           throw Failure(fail::DiskFull);
                       }};
    });
    p.run(136, failing);
    EXPECT_EQ(prompts.reportedLines(), QStringList{"132"});
    EXPECT_EQ(taken, (QStringList{"132", "134"}));
}
