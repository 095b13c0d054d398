#pragma once

#include "common/failure.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <type_traits>

namespace slidevane {

class Prompts;

// What ends every failure report: where to report it. The README's section of that name says
// what to send and where; the program has no address of its own to name.
inline const QString kReportingProblems =
    QStringLiteral("To report this problem, see \"Reporting problems\" in Slidevane's README.");

// The text of a failure report.
QString FailureReportText(const QString& description, const QString& tag, int line);

// Shows a failure report: OK only, the warning icon, the title "Application Error".
void ShowFailureReport(Prompts& prompts, const Failure& failure, const QString& tag, int line);

// What a statement whose outcome comes later leaves behind (see Procedure::later).
struct Outcome {
    std::function<bool()> ready;   // whether it has come, without waiting
    std::function<void()> settle;  // waits for it and takes it; throws its failure
};

// The report-and-continue convention of event handlers and export procedures: each numbered
// statement runs through this object; a failure is reported with the procedure's tag and the
// statement's line, and execution resumes after it.
//
//   Procedure p(prompts, tags::Form1_PushButton2_Click);
//   p.run(102, [&] { ... });                       // resumes with the next statement
//   if (p.test(104, [&] { return ...; })) { ... }  // resumes into the then-branch
//   if (auto n = p.value<int>(128, [&] { ... }))   // a loop head: a failed one runs no pass
//   p.later(132, [&] { ...; return Outcome{...}; });  // work handed to other threads
class Procedure {
  public:
    Procedure(Prompts& prompts, QString tag) : prompts_(prompts), tag_(std::move(tag)) {}
    // Statements still pending are dropped unseen: settle() them before leaving.
    ~Procedure() = default;
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    // Runs a numbered statement; returns whether it succeeded.
    template <class F>
    bool run(int line, F&& statement) {
        lastLine_ = line;
        try {
            statement();
            return true;
        } catch (...) {
            report(CurrentFailure());
            return false;
        }
    }

    // Evaluates a numbered condition; a failed test counts as true, so execution resumes with
    // the first statement of the then-branch.
    template <class F>
    bool test(int line, F&& condition) {
        lastLine_ = line;
        try {
            return static_cast<bool>(condition());
        } catch (...) {
            report(CurrentFailure());
            return true;
        }
    }

    // Evaluates a numbered expression; a failure is reported and gives no value.
    template <class T, class F>
    std::optional<T> value(int line, F&& expression) {
        lastLine_ = line;
        try {
            return std::optional<T>(expression());
        } catch (...) {
            report(CurrentFailure());
            return std::nullopt;
        }
    }

    // A numbered statement whose outcome is known later: `start` runs now, as run() would run
    // it, and returns the statement's Outcome, which stays pending. Pending statements are
    // settled in the order they began, before any later failure is reported and by settle();
    // a failure of the outcome is reported at `line`, so reports come in the order of the
    // statements whatever order the outcomes come in. Returns whether `start` succeeded.
    template <class F>
    bool later(int line, F&& start) {
        lastLine_ = line;
        try {
            pending_.push_back({line, start()});
            return true;
        } catch (...) {
            report(CurrentFailure());
            return false;
        }
    }

    // Settles pending statements in order: each whose outcome has come, then, waiting, as many
    // as it takes to leave at most `leave` pending. quiet() called while an outcome is taken
    // silences what follows it, not that outcome's own report.
    void settle(qsizetype leave = 0);
    qsizetype pending() const { return static_cast<qsizetype>(pending_.size()); }

    // One failure already explains what follows (the presentation's application ended, say):
    // from now on failures of this procedure still skip their statement but are not reported.
    void quiet() { quiet_ = true; }

    const QString& tag() const { return tag_; }

  private:
    struct Pending {
        int line;
        Outcome outcome;
    };

    // Settles what is pending, then shows the failure unless quiet; one that only follows from
    // an earlier failure goes to Prompts::followingReport.
    void report(const Failure& failure);
    void show(const Failure& failure, int line);

    Prompts& prompts_;
    QString tag_;
    int lastLine_ = 0;
    bool quiet_ = false;
    bool failed_ = false;  // a statement of this procedure has failed
    std::deque<Pending> pending_;
};

}  // namespace slidevane
