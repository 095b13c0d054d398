#include "common/procedure.h"

#include "common/prompts.h"

namespace slidevane {

QString FailureReportText(const QString& description, const QString& tag, int line) {
    return description + QStringLiteral("\r\n") + tag + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") + kReportingProblems;
}

void Prompts::failureReport(const QString& description, const QString& tag, int line) {
    message(FailureReportText(description, tag, line), Buttons::Ok, Icon::Warning,
            QStringLiteral("Application Error"));
}

void Prompts::followingReport(const QString& description, const QString& tag, int line) {
    failureReport(description, tag, line);
}

void Prompts::notice(const QString& text, const QString&) {
    message(text);
}

void ShowFailureReport(Prompts& prompts, const Failure& failure, const QString& tag, int line) {
    prompts.failureReport(failure.description(), tag, line);
}

namespace {

// Whether the outcome has come; one that cannot tell is taken as come, and waited for.
bool hasCome(const Outcome& outcome) {
    if (!outcome.ready) return true;
    try {
        return outcome.ready();
    } catch (...) {
        return true;
    }
}

}  // namespace

void Procedure::settle(qsizetype leave) {
    while (!pending_.empty() &&
           (static_cast<qsizetype>(pending_.size()) > leave || hasCome(pending_.front().outcome))) {
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        const bool quietBefore = quiet_;
        try {
            if (next.outcome.settle) next.outcome.settle();
        } catch (...) {
            if (quietBefore)
                failed_ = true;
            else
                show(CurrentFailure(), next.line);
        }
    }
}

void Procedure::report(const Failure& failure) {
    // What began before this statement is said before it.
    const int line = lastLine_;
    settle();
    if (quiet_) {
        failed_ = true;
        return;
    }
    show(failure, line);
}

void Procedure::show(const Failure& failure, int line) {
    // Only a failure of this procedure before can be what one that follows follows from.
    const bool follows = failure.follows() && failed_;
    failed_ = true;
    // A failure inside the report itself must not escape the handler.
    SkipSilently([&] {
        if (follows)
            prompts_.followingReport(failure.description(), tag_, line);
        else
            ShowFailureReport(prompts_, failure, tag_, line);
    });
}

}  // namespace slidevane
