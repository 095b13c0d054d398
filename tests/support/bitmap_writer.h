#pragma once

#include <QByteArray>
#include <QImage>

namespace slidevane::fixtures {

// An opaque RGB32 picture as an uncompressed, bottom-up 24-bit BMP file: the kind that
// ReadPictureFile reads straight from the file, written here as the reader's tests need it.
QByteArray encodeBitmap(const QImage& picture);

}  // namespace slidevane::fixtures
