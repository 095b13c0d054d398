#pragma once

#include "common/failure.h"

#include <QString>

#include <optional>
#include <type_traits>

namespace slidevane {

class Prompts;

inline const QString kSupportAddress = QStringLiteral("support@slidevane.example.com");

// The text of a failure report.
QString failureReportText(const QString& description, const QString& tag, int line);

// Shows a failure report: OK only, the warning icon, the title "Application Error".
void showFailureReport(Prompts& prompts, const Failure& failure, const QString& tag, int line);

// The report-and-continue convention of event handlers and export procedures: each numbered
// statement runs through this object; a failure is reported with the procedure's tag and the
// statement's line, and execution resumes after it.
//
//   Procedure p(prompts, tags::Form1_PushButton2_Click);
//   p.run(102, [&] { ... });                       // resumes with the next statement
//   if (p.test(104, [&] { return ...; })) { ... }  // resumes into the then-branch
//   if (auto n = p.value<int>(128, [&] { ... }))   // a loop head: a failed one runs no pass
class Procedure {
  public:
    Procedure(Prompts& prompts, QString tag) : prompts_(prompts), tag_(std::move(tag)) {}

    // Runs a numbered statement; returns whether it succeeded.
    template <class F>
    bool run(int line, F&& statement) {
        lastLine_ = line;
        try {
            statement();
            return true;
        } catch (...) {
            report(currentFailure());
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
            report(currentFailure());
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
            report(currentFailure());
            return std::nullopt;
        }
    }

    // One failure already explains what follows (the presentation's application ended, say):
    // from now on failures of this procedure still skip their statement but are not reported.
    void quiet() { quiet_ = true; }

    const QString& tag() const { return tag_; }
    int lastLine() const { return lastLine_; }

  private:
    void report(const Failure& failure);

    Prompts& prompts_;
    QString tag_;
    int lastLine_ = 0;
    bool quiet_ = false;
};

}  // namespace slidevane
