// What an image is written as: the table of formats, and the PNG encoder's exact round trip.
#include "export/image_format.h"
#include "common/failure.h"
#include "export/picture_rows.h"
#include "export/png_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace slidevane {
namespace {

// A picture every pixel of which differs from its neighbours, in colours a lossy encoder
// would change: only a lossless one gives it back.
QImage noisy(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    // The picture is always drawn in RGB32 and converted only at the end, so every format starts
    // from the same pixels.
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A fixed seed and this multiply-and-add step, wrapping modulo 2^32 in quint32, give
            // the same picture on every run. Red takes the top byte of the state, green the next
            // byte, and blue follows x + y.
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(int(state >> 24), int((state >> 16) & 0xff), (x + y) & 0xff));
        }
    // Converting to formats such as Grayscale8 changes the pixels, so tests compare against the
    // converted picture and not the RGB32 drawing.
    return image.convertToFormat(format);
}

// The reader gets no file name, so it tells the format from the bytes alone. The result is
// converted to RGB32 so that it can equal an RGB32 picture.
QImage decoded(const QByteArray& bytes, QByteArray* format = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (format) *format = reader.format();
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

TEST(ImageFormat, EachKindHasItsNameExtensionAndEncoder) {
    const struct {
        ImageKind kind;
        const char* name;
        const char* extension;
        const char* display;
        const char* decodedAs;
        bool takesQuality;
        int largestSide;
    } cases[] = {
        {ImageKind::Jpeg, "jpeg", ".jpg", "JPEG", "jpeg", true, 65500},
        {ImageKind::Png, "png", ".png", "PNG", "png", false, 1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageFormat format(c.kind);
        EXPECT_EQ(format.name(), QLatin1String(c.name));
        EXPECT_EQ(format.extension(), QLatin1String(c.extension));
        EXPECT_EQ(format.displayName(), QLatin1String(c.display));
        EXPECT_EQ(format.takesQuality(), c.takesQuality);
        EXPECT_EQ(format.largestSide(), c.largestSide);
        EXPECT_EQ(ImageFormat::KindNamed(QLatin1String(c.name)), c.kind);
        QByteArray kind;
        // A 20 x 10 picture must decode at its own size and be recognised as the expected format,
        // which shows the encoder really writes that format.
        EXPECT_EQ(decoded(format.encode(noisy(20, 10)), &kind).size(), QSize(20, 10));
        EXPECT_EQ(kind, QByteArray(c.decodedAs));
    }
    EXPECT_EQ(ImageFormat::KindNames(), QStringLiteral("jpeg|png"));
    // The capitalised extension spelling "JPG" also names the JPEG kind.
    EXPECT_EQ(ImageFormat::KindNamed(QStringLiteral("JPG")), ImageKind::Jpeg);
    EXPECT_EQ(ImageFormat::KindNamed(QStringLiteral("gif")), std::nullopt);
    EXPECT_EQ(ImageFormat::KindNamed(QString()), std::nullopt);
    // The default is the program's JPEG at quality 100.
    EXPECT_EQ(ImageFormat(), ImageFormat(ImageKind::Jpeg, 100));
    EXPECT_EQ(ImageFormat().extension(), QStringLiteral(".jpg"));
}

TEST(ImageFormat, JpegQualityReachesTheEncoder) {
    const QImage picture = noisy(64, 64);
    // On this noisy 64 x 64 picture, quality 20 must come to less than half the bytes of quality
    // 100, which shows the quality reaches the encoder.
    const qsizetype best = ImageFormat(ImageKind::Jpeg, 100).encode(picture).size();
    const qsizetype low = ImageFormat(ImageKind::Jpeg, 20).encode(picture).size();
    EXPECT_LT(low * 2, best);
}

TEST(PngWriter, DecodedPixelsEqualThePictureExactly) {
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
          QImage::Format_RGBX8888, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(int(format));
        const QImage picture = noisy(37, 23, format);
        // Every pixel must equal the RGB32 form of the source, for each of the five source
        // formats, so PNG encoding loses nothing.
        EXPECT_EQ(decoded(EncodePng(picture)), picture.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(PngWriter, AnEmptyPictureIsRefusedInTheWritersWords) {
    try {
        // A null picture must throw before any bytes are made. Reaching the next line means
        // nothing was thrown.
        EncodePng(QImage());
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), fail::InvalidProcedureCall);
        // The text has the same "Cannot save the image" form as the JPEG writer's failures.
        EXPECT_EQ(f.description(), QStringLiteral("Cannot save the image. GDI+ Error:32"));
    }
}

TEST(PngWriter, RowsStreamedGiveTheSameFileAsThePictureWhole) {
    QTemporaryDir dir;
    const QImage picture = noisy(300, 200);
    const QString name = dir.filePath(QStringLiteral("joined.png"));
    std::vector<int> asked;
    // SaveRowsAsPng asks for each row by its index, and the callback fills that row. 300 RGB32
    // pixels take 1200 bytes.
    SaveRowsAsPng(
        picture.size(),
        [&](int y, uchar* row) {
            asked.push_back(y);
            std::memcpy(row, picture.constScanLine(y), 300 * 4);
        },
        name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The streamed file must be byte for byte what EncodePng makes of the whole picture, not
    // merely decode to the same pixels.
    EXPECT_EQ(bytes, EncodePng(picture));
    EXPECT_EQ(decoded(bytes), picture);
    // Each row is asked for exactly once, from top to bottom.
    ASSERT_EQ(asked.size(), 200u);
    for (int y = 0; y < 200; ++y) EXPECT_EQ(asked[size_t(y)], y);
    // Only the image: no part file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("joined.png")});
}

TEST(PngWriter, AFailingRowLeavesTheOldFileAndPassesTheFailureOn) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("joined.png"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    try {
        SaveRowsAsPng(
            QSize(10, 10),
            [](int y, uchar* row) {
                // Row 5 of 10 throws, after rows 0 to 4 have been filled. 40 bytes is one row of
                // ten four-byte pixels.
                if (y == 5) throw Failure(fail::InvalidPicture);
                std::memset(row, 0x7f, 40);
            },
            name);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        // The callback's own Failure comes out with its own number, InvalidPicture.
        EXPECT_EQ(f.number(), fail::InvalidPicture);
    }
    QFile kept(name);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old contents survive, and the listing below shows no partly written file beside them.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("joined.png")});
}

TEST(PictureRows, APngIsReadRowByRowWithItsExactPixels) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {
        {"rgb.png", noisy(41, 17)},
        {"grey.png", noisy(41, 17, QImage::Format_Grayscale8)},
        // Read whole, as before: alpha, and 16-bit samples.
        {"alpha.png", noisy(41, 17, QImage::Format_ARGB32)},
        {"deep.png", noisy(41, 17, QImage::Format_RGBX64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(c.picture.save(name, "PNG"));
        // The expected rows come from Qt's own reading of the saved file and not from the source
        // picture. For the alpha and 16-bit cases, reading back to RGB32 need not give the
        // source's pixels.
        const QImage expected = QImage(name).convertToFormat(QImage::Format_RGB32);
        PictureRows rows(name);
        ASSERT_EQ(rows.size(), expected.size());
        // One RGB32 row of 41 pixels, which is 164 bytes.
        std::vector<quint32> row(41);
        for (int y = 0; y < 17; ++y) {
            rows.readRow(reinterpret_cast<uchar*>(row.data()));
            EXPECT_EQ(std::memcmp(row.data(), expected.constScanLine(y), 41 * 4), 0) << y;
        }
        // Asking for an eighteenth row of a 17-row picture throws.
        EXPECT_THROW(rows.readRow(reinterpret_cast<uchar*>(row.data())), Failure);
    }
}

TEST(PictureRows, ADamagedPngFailsAtItsRowNotBefore) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("cut.png"));
    QByteArray bytes = EncodePng(noisy(200, 200));
    // Only the first half of the file is kept, so the header with the size survives but the image
    // data stops partway.
    bytes.truncate(bytes.size() / 2);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Opening succeeds and gives the full 200 x 200 size from the header, although the rows are
    // incomplete.
    PictureRows rows(name);
    EXPECT_EQ(rows.size(), QSize(200, 200));
    std::vector<quint32> row(200);
    bool failed = false;
    // The loop stops at the first failing row. The test needs only that some row fails, and fails
    // with InvalidPicture.
    for (int y = 0; y < 200 && !failed; ++y) {
        try {
            rows.readRow(reinterpret_cast<uchar*>(row.data()));
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), fail::InvalidPicture);
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace slidevane
