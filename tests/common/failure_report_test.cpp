/*
 * Checks how a failure becomes a report and how Procedure runs numbered statements, catching what
 * each one throws and telling its Prompts. A report's text is the message, the place and line, and
 * a pointer to the README, shown in an OK box with a warning icon. A Failure marked Following
 * after an earlier report goes to followingReport instead of being shown, while a new cause is
 * shown again. After quiet() nothing is reported. A failing condition counts as true, a failing
 * value gives nothing, and SkipSilently discards every exception.
 */
#include "common/failure.h"
#include "common/location_tags.h"
#include "common/procedure.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace slidevane;
using slidevane::testing::FakePrompts;

// The byte comparison catches any change to the mixed line endings: CR LF after the message and
// two bare CRs before the last sentence.
TEST(FailureReport, TextIsExactToTheByte) {
    const QString text =
        FailureReportText(QStringLiteral("Overflow"), tags::Form1_PushButton2_Click, 156);
    // No address that nobody reads: the report names the README's section on reporting.
    EXPECT_EQ(text.toUtf8(),
              QByteArray("Overflow\r\nin Pelmora2021/08/31.Form1.PushButton2_Click at line 156\r\r"
                         "To report this problem, see \"Reporting problems\" in Slidevane's "
                         "README."));
    EXPECT_FALSE(text.contains(QLatin1Char('@')));
}

TEST(FailureReport, IsAnOkBoxWithTheWarningIconAndItsOwnTitle) {
    FakePrompts prompts;
    Procedure p(prompts, tags::Powerpoint_CombineImages);
    // The Failure's own text, not a text taken from its number, becomes the first line of the
    // report.
    p.run(150, [] { throw Failure(5, QStringLiteral("Cannot save the image. GDI+ Error:7")); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    const auto& box = prompts.messages[0];
    EXPECT_EQ(box.buttons, Prompts::Buttons::Ok);
    EXPECT_EQ(box.icon, Prompts::Icon::Warning);
    EXPECT_EQ(box.title, QStringLiteral("Application Error"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral(
        "Cannot save the image. GDI+ Error:7\r\nin Pelmora2021/08/31.Powerpoint.CombineImages "
        "at line 150\r\r")));
}

TEST(FailureReport, ForeignExceptionsAreReportedWithADescription) {
    FakePrompts prompts;
    Procedure p(prompts, tags::Form1_Form_Load);
    // The exception's what() text is used as the message.
    p.run(102, [] { throw std::runtime_error("broken skin"); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(QStringLiteral("broken skin\r\n")));
}

// run() returns false when its statement throws, and the next statement still runs, so each
// failing line gets a report of its own.
TEST(Procedure, ResumesAfterAFailingStatementWithOneReportPerStatement) {
    FakePrompts prompts;
    Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
    QStringList ran;
    int* missing = nullptr;
    // missing is never set, so this statement always throws.
    const auto needsObject = [&] {
        if (!missing) throw Failure(fail::ObjectNotSet);
    };
    EXPECT_FALSE(p.run(122, needsObject));
    EXPECT_TRUE(p.run(123, [&] { ran << "123"; }));
    EXPECT_FALSE(p.run(124, needsObject));
    EXPECT_FALSE(p.run(140, needsObject));
    EXPECT_EQ(ran, QStringList{"123"});
    const QStringList texts = prompts.failureTexts();
    ASSERT_EQ(texts.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("Object variable not set\r\n")));
    EXPECT_TRUE(texts[0].contains("at line 122\r\r"));
    EXPECT_TRUE(texts[1].contains("at line 124\r\r"));
    EXPECT_TRUE(texts[2].contains("at line 140\r\r"));
}

// Prompts that keep the reports that only follow from an earlier one apart.
class FollowingPrompts : public FakePrompts {
  public:
    // Only the line number is kept, which lets a case list which statements were counted as
    // following.
    void followingReport(const QString&, const QString&, int line) override {
        following << QString::number(line);
    }
    QStringList following;
};

struct FollowCase {
    const char* name;
    std::function<void(Procedure&)> statements;
    QStringList shown;      // lines of the reports shown
    QStringList following;  // lines of those that only follow
};

class ProcedureFollowing : public ::testing::TestWithParam<FollowCase> {};

TEST_P(ProcedureFollowing, OnlyTheFirstOfACauseIsShown) {
    const FollowCase& c = GetParam();
    FollowingPrompts prompts;
    Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
    c.statements(p);
    EXPECT_EQ(prompts.reportedLines(), c.shown);
    EXPECT_EQ(prompts.following, c.following);
}

// Following marks a failure that only results from an earlier one.
const auto missingObject = [] { throw Failure::Following(fail::ObjectNotSet); };
const auto openFails = [] {
    throw Failure(fail::AutomationError, QStringLiteral("Cannot open \"x.ppt\""));
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcedureFollowing,
    ::testing::Values(
        FollowCase{"OpenFailsThenCountAndClose",
                   [](Procedure& p) {
                       p.run(122, openFails);
                       p.value<int>(124, []() -> int { throw Failure::Following(91); });
                       p.run(140, missingObject);
                   },
                   {"122"},
                   {"124", "140"}},
        // With nothing failed before, a missing object is the first word of its cause.
        FollowCase{"MissingObjectFirst",
                   [](Procedure& p) {
                       // Nothing was shown before this line, so this Following failure is shown,
                       // and the one at 140 follows it.
                       p.run(124, missingObject);
                       p.run(140, missingObject);
                   },
                   {"124"},
                   {"140"}},
        // A second cause in the same procedure is its own report.
        FollowCase{"SeparateSecondFailure",
                   [](Procedure& p) {
                       p.run(122, openFails);
                       p.run(124, missingObject);
                       // A plain Failure after a following one starts a new shown report.
                       p.run(126, [] { throw Failure(fail::DiskFull); });
                   },
                   {"122", "126"},
                   {"124"}},
        // After a failure already silenced (the application ended), nothing more is said.
        FollowCase{"AfterQuiet",
                   [](Procedure& p) {
                       // Calling quiet() before any statement silences both a plain failure and a
                       // following one.
                       p.quiet();
                       p.run(126, openFails);
                       p.run(140, missingObject);
                   },
                   {},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Procedure, AFailedConditionResumesIntoTheThenBranch) {
    FakePrompts prompts;
    Procedure p(prompts, tags::Form1_PushButton2_Click);
    bool thenBranch = p.test(104, []() -> bool { throw Failure(fail::ObjectNotSet); });
    EXPECT_TRUE(thenBranch);
    EXPECT_FALSE(p.test(106, [] { return false; }));
    EXPECT_EQ(prompts.failureReports().size(), 1u);
}

TEST(Procedure, AFailedLoopHeadRunsNoPass) {
    FakePrompts prompts;
    Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
    int passes = 0;
    // value() gives an empty optional when its expression throws, so the loop body never runs.
    if (const auto n = p.value<int>(124, []() -> int { throw Failure(fail::ObjectNotSet); }))
        for (int k = 1; k <= *n; ++k) ++passes;
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(prompts.failureReports().size(), 1u);
}

TEST(Procedure, AStatementFailingInALoopIsReportedOncePerPass) {
    FakePrompts prompts;
    Procedure p(prompts, tags::Powerpoint_SaveEachSlideAsImage);
    // Reports are not merged by line: the same statement failing on three passes gives three
    // reports.
    for (int k = 1; k <= 3; ++k) p.run(126, [] { throw Failure(fail::SubscriptOutOfRange); });
    EXPECT_EQ(prompts.failureReports().size(), 3u);
}

TEST(SkipSilently, SwallowsEveryFailure) {
    // No Prompts are involved: SkipSilently returns false for a Failure and for a standard
    // exception alike, and true only when nothing is thrown.
    EXPECT_FALSE(SkipSilently([] { throw Failure(fail::PathNotFound); }));
    EXPECT_FALSE(SkipSilently([] { throw std::bad_alloc(); }));
    EXPECT_TRUE(SkipSilently([] {}));
}
