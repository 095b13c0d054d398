// How the office's drawing of a slide becomes the slide's picture.
#include "platform/office/drawn_slide.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <vector>

using namespace slidevane;

namespace {

// Each test gets its own temporary folder, removed with the fixture.
class DrawnSlide : public ::testing::Test {
  protected:
    // An LZW-compressed TIFF in strips, as the office writes its drawings.
    QString writeTiff(const QImage& picture, int samples, const char* name) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        TIFF* tiff = TIFFOpen(QFile::encodeName(file).constData(), "w");
        EXPECT_NE(tiff, nullptr);
        // If the file can't be opened the failure is already recorded; the path still comes back
        // so the caller's read fails on its own.
        if (!tiff) return file;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width());
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height());
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // 16 rows a strip: the 61-row test picture takes four strips, the last of 13 rows, so a
        // short final strip is read too.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        if (samples == 4) {
            // The fourth sample is declared unassociated alpha, so it is not taken as
            // premultiplied.
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        const QImage rows =
            picture.convertToFormat(samples == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        // Converted rows are tightly packed 8-bit samples, width times samples bytes; copying into
        // a buffer of that size leaves out any scan line padding and gives TIFFWriteScanline the
        // non-const pointer it takes.
        std::vector<uchar> line(static_cast<size_t>(rows.width()) * samples);
        for (int y = 0; y < rows.height(); ++y) {
            std::copy_n(rows.constScanLine(y), line.size(), line.begin());
            // TIFFWriteScanline returns 1 on success.
            EXPECT_EQ(TIFFWriteScanline(tiff, line.data(), static_cast<uint32_t>(y), 0), 1);
        }
        // TIFFClose writes out the last strip and the directory; the file is not complete before
        // it.
        TIFFClose(tiff);
        return file;
    }

    QString write(const QImage& picture, const char* name) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(picture.save(file));
        return file;
    }
    QTemporaryDir dir;
};

// At the requested size the pixels come back exactly, and the drawing's file is deleted once read.
TEST_F(DrawnSlide, APictureOfTheRequestedSizeIsTakenPixelForPixel) {
    QImage drawn(96, 72, QImage::Format_RGB32);
    drawn.fill(QColor(10, 200, 30));
    drawn.setPixel(5, 7, qRgb(250, 0, 0));
    const QString file = write(drawn, "slide.png");
    QString error;
    const QImage picture = ReadDrawnSlide(file, {96, 72}, &error);
    ASSERT_EQ(picture.size(), QSize(96, 72)) << error.toStdString();
    EXPECT_EQ(picture.pixel(5, 7), qRgb(250, 0, 0));
    EXPECT_EQ(picture.pixel(6, 7), qRgb(10, 200, 30));
    EXPECT_FALSE(QFile::exists(file));
}

// A size mismatch gives a null image and an error naming both sizes; the file is deleted as well.
TEST_F(DrawnSlide, APictureOfAnotherSizeIsAFailureNeverScaled) {
    QImage drawn(59, 44, QImage::Format_RGB32);
    drawn.fill(Qt::blue);
    const QString file = write(drawn, "small.png");
    QString error;
    EXPECT_TRUE(ReadDrawnSlide(file, {96, 72}, &error).isNull());
    EXPECT_EQ(error, "the office drew 59 x 44 pixels instead of 96 x 72.");
    EXPECT_FALSE(QFile::exists(file));
}

// A null error pointer is accepted. Transparent pixels become white and the result has no alpha
// channel; the opaque blue pixel is unchanged.
TEST_F(DrawnSlide, TransparencyIsWhitePaper) {
    QImage drawn(8, 8, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    drawn.setPixel(1, 1, qRgba(0, 0, 255, 255));
    const QImage picture = ReadDrawnSlide(write(drawn, "clear.png"), {8, 8}, nullptr);
    ASSERT_FALSE(picture.isNull());
    EXPECT_FALSE(picture.hasAlphaChannel());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(1, 1), qRgb(0, 0, 255));
}

TEST_F(DrawnSlide, TheOfficesTiffDrawingsAreReadPixelForPixel) {
    // x*2 reaches 192 and y*4 reaches 240, so no channel clips, and every row and column differs,
    // so a shifted row or swapped channel would show.
    QImage drawn(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            drawn.setPixel(x, y, qRgb(x * 2, y * 4, (x ^ y) & 0xff));
    for (const int samples : {3, 4}) {
        SCOPED_TRACE(samples);
        const QString file = writeTiff(drawn, samples, samples == 3 ? "rgb.tif" : "rgba.tif");
        QString error;
        const QImage picture = ReadDrawnSlide(file, drawn.size(), &error);
        ASSERT_FALSE(picture.isNull()) << error.toStdString();
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_EQ(picture, drawn);
        EXPECT_FALSE(QFile::exists(file));
    }
    QString error;
    // A TIFF of the wrong size fails the same way as the PNG case.
    EXPECT_TRUE(ReadDrawnSlide(writeTiff(drawn, 3, "small.tif"), {960, 720}, &error).isNull());
    EXPECT_EQ(error, "the office drew 97 x 61 pixels instead of 960 x 720.");
}

TEST_F(DrawnSlide, AnUnreadableFileSaysWhy) {
    // Junk bytes under both extensions give a null image and some error text, and the file is
    // still deleted.
    for (const char* name : {"broken.png", "broken.tif"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromLatin1(name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        QString error;
        EXPECT_TRUE(ReadDrawnSlide(file, {8, 8}, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(file));
    }
}

}  // namespace
