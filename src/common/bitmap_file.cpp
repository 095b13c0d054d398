/*
 * Reads a picture file into a QImage. Uncompressed 24-bit BMPs are decoded directly from a
 * memory-mapped view of the file. Every other file, and any BMP the decoder turns down, goes to
 * QImageReader. decodeBitmap returns a null image whenever a check fails, and that null result
 * alone triggers the fallback.
 */
#include "common/bitmap_file.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <limits>

namespace slidevane {

namespace {

// File header and BITMAPINFOHEADER.
constexpr qsizetype kBitmapHeaderSize = 14 + 40;

// An uncompressed 24-bit BMP as an RGB32 picture, as the image reader would read it; null for
// any other kind of file.
QImage decodeBitmap(const uchar* data, qint64 size) {
    if (size < kBitmapHeaderSize || data[0] != 'B' || data[1] != 'M') return {};
    const quint32 offset = qFromLittleEndian<quint32>(data + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(data + 14);
    const qint32 width = qFromLittleEndian<qint32>(data + 18);
    const qint32 height = qFromLittleEndian<qint32>(data + 22);
    // Only one plane, 24 bits per pixel and compression 0 (uncompressed) pass; anything else goes
    // to the image reader.
    if (headerSize < 40 || qFromLittleEndian<quint16>(data + 26) != 1 ||
        qFromLittleEndian<quint16>(data + 28) != 24 || qFromLittleEndian<quint32>(data + 30) != 0)
        return {};
    // With the least qint32 height excluded, the row count always fits the int that QImage takes.
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min()) return {};
    const qint64 rows = height < 0 ? -qint64(height) : height;
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    // Dividing the remaining bytes by the stride, instead of multiplying stride by rows, keeps
    // this size check from overflowing.
    if (offset < 14 + headerSize || offset > size || (size - offset) / stride < rows) return {};
    QImage picture(width, static_cast<int>(rows), QImage::Format_RGB32);
    if (picture.isNull()) return {};
    for (qint64 y = 0; y < rows; ++y) {
        // Positive heights store the bottom row first.
        const uchar* in = data + offset + stride * (height > 0 ? rows - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
        // Each pixel is stored in the file as blue, green, red.
        for (qint32 x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
    }
    if (const qint32 dpm = qFromLittleEndian<qint32>(data + 38); dpm > 0)
        picture.setDotsPerMeterX(dpm);
    if (const qint32 dpm = qFromLittleEndian<qint32>(data + 42); dpm > 0)
        picture.setDotsPerMeterY(dpm);
    return picture;
}

}  // namespace

QImage ReadPictureFile(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        if (const uchar* data = file.map(0, file.size())) {
            QImage picture = decodeBitmap(data, file.size());
            file.unmap(const_cast<uchar*>(data));
            if (!picture.isNull()) return picture;
        }
    }
    QImageReader reader(fileName);
    QImage picture = reader.read();
    if (picture.isNull() && error) *error = reader.errorString();
    return picture;
}

}  // namespace slidevane
