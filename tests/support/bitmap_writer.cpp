/*
 * Writes a QImage as a 24-bit uncompressed BMP. The file starts with a 54-byte file and info
 * header that carries the sizes and resolution. The pixel rows follow bottom-up in blue, green,
 * red order, and each row is padded to a four-byte boundary.
 */
#include "support/bitmap_writer.h"

#include <QtEndian>

namespace slidevane::fixtures {

namespace {

// File header and BITMAPINFOHEADER.
constexpr qsizetype kHeaderSize = 14 + 40;

template <class T>
void putLittleEndian(uchar* at, T value) {
    qToLittleEndian(value, at);
}

}  // namespace

QByteArray encodeBitmap(const QImage& picture) {
    const int width = picture.width();
    const int height = picture.height();
    // Three bytes per pixel, rounded up to a multiple of four: a width of 5 needs 15 bytes and is
    // stored in 16.
    const qsizetype stride = (static_cast<qsizetype>(width) * 3 + 3) & ~qsizetype(3);
    const qsizetype pixels = stride * height;
    QByteArray bitmap(kHeaderSize + pixels, '\0');
    auto* out = reinterpret_cast<uchar*>(bitmap.data());
    out[0] = 'B';
    out[1] = 'M';
    putLittleEndian(out + 2, static_cast<quint32>(bitmap.size()));
    putLittleEndian(out + 10, static_cast<quint32>(kHeaderSize));
    putLittleEndian(out + 14, quint32(40));
    putLittleEndian(out + 18, static_cast<quint32>(width));
    putLittleEndian(out + 22, static_cast<quint32>(height));
    putLittleEndian(out + 26, quint16(1));
    putLittleEndian(out + 28, quint16(24));
    putLittleEndian(out + 34, static_cast<quint32>(pixels));
    putLittleEndian(out + 38, static_cast<quint32>(picture.dotsPerMeterX()));
    putLittleEndian(out + 42, static_cast<quint32>(picture.dotsPerMeterY()));
    for (int y = 0; y < height; ++y) {
        // Each scan line is read as 32-bit QRgb values, so the picture must be in a 32-bit format.
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Picture row y lands at file row height-1-y; with a height of 3, row 0 is written last.
        uchar* row = out + kHeaderSize + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x, row += 3) {
            row[0] = static_cast<uchar>(qBlue(in[x]));
            row[1] = static_cast<uchar>(qGreen(in[x]));
            row[2] = static_cast<uchar>(qRed(in[x]));
        }
    }
    return bitmap;
}

}  // namespace slidevane::fixtures
