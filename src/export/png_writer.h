#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace slidevane {

// The longest side this program writes as PNG: libpng's readers refuse larger pictures by
// default (PNG_USER_WIDTH_MAX), so a larger file would be one nobody could open.
inline constexpr int kPngLargestSide = 1000000;

// How hard zlib works on a PNG: 6 is zlib's (and libpng's) default; lower levels are faster and
// give larger files (bench/png-encoders measures them).
inline constexpr int kPngCompression = 6;

// The bytes of the picture as an 8-bit RGB PNG, without interlacing, compressed at zlib level
// `compression` (0 to 9); the picture's colour alone goes in (alpha is dropped, as slides are
// opaque). Throws Failure 5 "Cannot save the image. GDI+ Error:" with 32 for an empty picture,
// 37 for a failed write and 1 for any other refusal of the encoder.
QByteArray EncodePng(const QImage& picture, int compression = kPngCompression);

// Fills `row` with row `y` of the picture, as Format_RGB32 pixels; may throw Failure.
using PngRowSource = std::function<void(int y, uchar* row)>;

// The same for a picture of `size` that never exists whole: its rows are asked for one at a
// time, top to bottom, and compressed as they come, so the memory cost is one row. The file is
// written through OutputFile: it appears whole or not at all. A failure of the row source
// abandons the file and passes on unchanged.
void SaveRowsAsPng(QSize size, const PngRowSource& rows, const QString& fileName);

}  // namespace slidevane
