// Bitmap files: written and read without loss, and read as the image reader would read them.
#include "common/bitmap_file.h"
#include "common/failure.h"
#include "support/bitmap_writer.h"
#include "support/printers.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace slidevane;

namespace {

// Every pixel is opaque, so converting the pattern to RGB32 loses nothing; for example, pixel (1,
// 2) has red (37 + 2) % 256 = 39, green 106 and blue 3.
QImage pattern(QSize size, QImage::Format format) {
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 37 + y) % 256, (y * 53) % 256, (x ^ y) % 256, 255));
    return picture.convertToFormat(format);
}

QImage readWithQt(const QString& fileName) {
    QImageReader reader(fileName);
    return reader.read();
}

// EXPECT is used rather than ASSERT because ASSERT cannot return from a function that returns a
// value.
QByteArray contents(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Truncating keeps a shorter file from ending in bytes left over from a longer one written
// earlier.
void write(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void SavePicture(const QImage& picture, const QString& fileName) {
    write(fileName, fixtures::encodeBitmap(picture.convertToFormat(QImage::Format_RGB32)));
}

// A null picture becomes Failure InvalidPicture, so a damaged file can be caught as a failure.
QImage LoadPicture(const QString& fileName) {
    QImage picture = ReadPictureFile(fileName);
    if (picture.isNull()) throw Failure(fail::InvalidPicture);
    return picture;
}

}  // namespace

TEST(BitmapFile, RoundTripsWithoutLossAndAsTheImageReaderReadsIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath("x_Slide1.bmp");
    // The odd widths give rows that need padding, and 960x540 is a full-sized slide.
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(5, 7), QSize(960, 540)}) {
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         " format " + std::to_string(format));
            const QImage picture = pattern(size, format);
            SavePicture(picture, file);
            // The loaded picture is always RGB32, so the source is compared in that format.
            const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
            const QImage loaded = LoadPicture(file);
            EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
            EXPECT_EQ(loaded, expected);
            EXPECT_EQ(readWithQt(file).convertToFormat(QImage::Format_RGB32), expected);
        }
    }
}

TEST(BitmapFile, TopDownAndDamagedBitmapsAreReadAsTheImageReaderReadsThem) {
    QTemporaryDir dir;
    const QString file = dir.filePath("x_Slide1.bmp");
    const QImage picture = pattern(QSize(5, 4), QImage::Format_RGB32);
    SavePicture(picture, file);
    const QByteArray bottomUp = contents(file);

    // The same rows stored top row first, marked by a negative height.
    QByteArray topDown = bottomUp;
    // The pixel data's offset is read from byte 10 of the file header, as the bitmap format places
    // it.
    const qsizetype offset = qFromLittleEndian<quint32>(topDown.constData() + 10);
    // A row of 5 pixels at 3 bytes each is 15 bytes, padded to 16 so that rows start on four-byte
    // boundaries.
    const qsizetype stride = (5 * 3 + 3) & ~3;
    // Row y of the top-down copy takes stored row 3 - y: for example, the first stored row becomes
    // the last one.
    for (int y = 0; y < 4; ++y)
        topDown.replace(offset + y * stride, stride,
                        bottomUp.mid(offset + (3 - y) * stride, stride));
    // Byte 22 holds the height, and a negative height tells readers that the rows run top to
    // bottom.
    qToLittleEndian<qint32>(-4, topDown.data() + 22);
    write(file, topDown);
    EXPECT_EQ(LoadPicture(file), picture);

    // Cut short, or not a bitmap at all: whatever the image reader makes of it.
    for (const QByteArray& damaged :
         {bottomUp.left(bottomUp.size() - 7), bottomUp.left(30), QByteArray("not a picture")}) {
        write(file, damaged);
        const QImage qt = readWithQt(file);
        // Both outcomes are accepted as long as they agree with Qt: a loaded picture needs a
        // non-null Qt image of the same size, and a failure needs a null Qt image.
        try {
            const QImage loaded = LoadPicture(file);
            // The reader leaves the missing rows of a cut file undefined: only sizes compare.
            EXPECT_FALSE(qt.isNull());
            EXPECT_EQ(loaded.size(), qt.size());
        } catch (const Failure& f) {
            EXPECT_TRUE(qt.isNull());
            EXPECT_EQ(f.number(), fail::InvalidPicture);
        }
    }
}
