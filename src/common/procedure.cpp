#include "common/procedure.h"

#include "common/prompts.h"

namespace slidevane {

QString failureReportText(const QString& description, const QString& tag, int line) {
    return description + QStringLiteral("\r\n") + tag + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + kSupportAddress;
}

void Prompts::failureReport(const QString& description, const QString& tag, int line) {
    message(failureReportText(description, tag, line), Buttons::Ok, Icon::Warning,
            QStringLiteral("Application Error"));
}

void showFailureReport(Prompts& prompts, const Failure& failure, const QString& tag, int line) {
    prompts.failureReport(failure.description(), tag, line);
}

void Procedure::report(const Failure& failure) {
    if (quiet_) return;
    // A failure inside the report itself must not escape the handler.
    skipSilently([&] { showFailureReport(prompts_, failure, tag_, lastLine_); });
}

}  // namespace slidevane
