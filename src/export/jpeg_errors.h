#pragma once

#include <QtGlobal>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t

#include <jpeglib.h>

namespace slidevane {

// libjpeg's error manager for code that must not end the process: a failed call jumps back to
// the caller's setjmp(jump), with libjpeg's message code in pub.msg_code, instead of exiting;
// warnings (a file cut short, say) are passed over, as Qt's reader passes over them.
//
//   JpegErrors errors;
//   cinfo.err = errors.install();
//   if (setjmp(errors.jump)) { ...destroy cinfo, fail... }
//   jpeg_create_compress(&cinfo);
//
// Nothing in the frame between setjmp and the failing call may need a destructor.
struct JpegErrors {
    jpeg_error_mgr pub;  // first: libjpeg hands back a pointer to it as one to the whole
    std::jmp_buf jump;

    // Sets the manager up; the result is for the struct's err, before jpeg_create_*.
    jpeg_error_mgr* install();
};

// The libjpeg colour space whose samples are Format_RGB32 pixels as they lie in memory.
inline constexpr J_COLOR_SPACE kJpegRgb32 =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

}  // namespace slidevane
