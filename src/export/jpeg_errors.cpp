/*
 * Makes libjpeg failures longjmp back to the caller instead of exiting, and drops its messages.
 */
#include "export/jpeg_errors.h"

namespace slidevane {

namespace {

[[noreturn]] void jumpBack(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void passOver(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* JpegErrors::install() {
    jpeg_std_error(&pub);
    pub.error_exit = jumpBack;
    pub.output_message = passOver;
    return &pub;
}

}  // namespace slidevane
