/*
 * Holds one picture behind a mutex. setImage replaces it, and image returns it, failing for any
 * format other than 0 and when no picture is held.
 */
#include "platform/clipboard.h"

#include "common/failure.h"

namespace slidevane {

void PrivateClipboard::setImage(const QImage& image) {
    std::lock_guard lock(mutex_);
    picture_ = image;
}

QImage PrivateClipboard::image(qint32 format) {
    if (format != 0) throw Failure(fail::InvalidProcedureCall);
    std::lock_guard lock(mutex_);
    if (picture_.isNull())
        throw Failure(fail::InvalidProcedureCall, "The clipboard holds no picture");
    return picture_;
}

}  // namespace slidevane
