/*
 * Records why the watchdog ended the office and turns that into messages for the user.
 * endedByWatchdog stores the failed call and the reason, and description and memoryReason read
 * that reason back afterwards. watchdogFailure builds its Failure from the reason it is given. The
 * texts about memory quote the limit as OfficeMemory::describe writes it.
 */
#include "platform/office/office_end.h"

#include "platform/office/office_memory.h"

namespace slidevane {

void OfficeEnd::endedByWatchdog(std::uint64_t call, OfficeWatchdog::Reason reason) {
    failedCall_ = call;
    reason_ = reason;
}

Failure OfficeEnd::watchdogFailure(OfficeWatchdog::Reason reason) const {
    if (reason == OfficeWatchdog::Reason::OutOfMemory) {
        return Failure(fail::OutOfMemory,
                       QStringLiteral("The office needed more memory than its limit of %1 and "
                                      "was ended.")
                           .arg(memoryLimitText()));
    }
    // The timeout count is divided by 1000 to show seconds, so a count of 2500 reads as 2.5
    // seconds.
    return Failure(fail::AutomationError,
                   QStringLiteral("The office did not answer within %1 seconds and was ended.")
                       .arg(callTimeout_.count() / 1000.0));
}

QString OfficeEnd::description() const {
    switch (reason_.load()) {
        case OfficeWatchdog::Reason::TimedOut:
            return QStringLiteral("The office was ended after it stopped answering.");
        case OfficeWatchdog::Reason::OutOfMemory:
            return QStringLiteral(
                       "The office was ended after it needed more memory than its "
                       "limit of %1.")
                .arg(memoryLimitText());
        // With no recorded reason, the text for an unexpected end is returned.
        case OfficeWatchdog::Reason::None:
            break;
    }
    return QStringLiteral("The office ended unexpectedly.");
}

QString OfficeEnd::memoryLimitText() const {
    return QString::fromStdString(OfficeMemory::describe(memoryLimit_));
}

QString OfficeEnd::needsMoreMemory() const {
    return QStringLiteral("it needs more memory than the limit of %1 allows.")
        .arg(memoryLimitText());
}

// Empty unless memory was the reason, so a caller can tell an end caused by memory from any other
// end.
QString OfficeEnd::memoryReason() const {
    return reason_ == OfficeWatchdog::Reason::OutOfMemory ? needsMoreMemory() : QString();
}

}  // namespace slidevane
