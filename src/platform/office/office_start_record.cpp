/*
 * Counts office starts that failed in a row and keeps the number and text of the last failure, all
 * under one mutex so that helper threads finishing starts may report too; any success resets
 * everything.
 */
#include "platform/office/office_start_record.h"

#include "common/failure.h"

namespace slidevane {

void OfficeStartRecord::succeeded() {
    clear();
}

void OfficeStartRecord::failed(const Failure& failure) {
    std::lock_guard lock(mutex_);
    ++failures_;
    number_ = failure.number();
    description_ = failure.description();
}

void OfficeStartRecord::clear() {
    std::lock_guard lock(mutex_);
    failures_ = 0;
    number_ = 0;
    description_.clear();
}

int OfficeStartRecord::failuresInARow() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

bool OfficeStartRecord::givenUp() const {
    return failuresInARow() >= kFailuresToGiveUp;
}

Failure OfficeStartRecord::lastFailure() const {
    std::lock_guard lock(mutex_);
    // A number of 0, as after clear(), is reported as CannotCreateObject.
    return Failure(number_ ? number_ : fail::CannotCreateObject, description_);
}

}  // namespace slidevane
