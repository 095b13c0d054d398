/*
 * SavePictureAsJpg and EncodeJpeg are fed pictures here, and their output is read back through Qt
 * or libjpeg. Pixel checks use smooth gradients and a tolerance, since JPEG is lossy. Quality is
 * checked exactly, by comparing the stored quantisation tables with those libjpeg builds itself
 * for that quality. readHeader parses a file's header under JpegErrors, so a libjpeg error jumps
 * back and gives false. Failures must carry number 5 and a text built from libjpeg's error code,
 * and each test's temporary folder must hold only the intended file.
 */
#include "export/jpeg_writer.h"
#include "common/failure.h"
#include "export/jpeg_errors.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <jerror.h>

namespace slidevane {
namespace {

// A smooth picture, so that JPEG at high quality stays close to it.
QImage gradient(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    // Channels rise from 0 towards 255 across and down the picture. For width 97, the last column
    // gets 96 * 255 / 97 = 252 red.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image.convertToFormat(format);
}

// Both pictures are compared in RGB32 over the first picture's size. The result is the largest
// absolute difference of any one colour channel at any pixel; alpha is ignored.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

QString failureText(int number) {
    return "Cannot save the image. GDI+ Error:" + QString::number(number);
}

// Runs the write and returns the failure it raised; fails the test when it raised none.
Failure expectFailure(const QImage& picture, const QString& fileName) {
    try {
        SavePictureAsJpg(picture, fileName, 100);
    } catch (const Failure& f) {
        return f;
    }
    ADD_FAILURE() << "no failure raised for " << fileName.toStdString();
    // Number 0 never equals 5, so the caller's number check fails as well.
    return Failure(0, QString());
}

using Tables = std::vector<std::vector<UINT16>>;

// Reads a JPEG file's header and hands it to `read`; false when the file cannot be read.
template <class F>
bool readHeader(const QString& fileName, F&& read) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    jpeg_decompress_struct cinfo{};
    JpegErrors errors;
    cinfo.err = errors.install();
    // libjpeg reports errors through JpegErrors, which jumps back here. The decompressor is then
    // destroyed and false returned.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    // TRUE requires the file to hold an image and not only tables.
    jpeg_read_header(&cinfo, TRUE);
    // The callback runs before the decompressor is destroyed, because the tables and component
    // details it reads live inside cinfo.
    read(cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The quantisation tables stored in a JPEG file, in natural order.
Tables storedTables(const QString& fileName) {
    Tables tables;
    readHeader(fileName, [&](const jpeg_decompress_struct& cinfo) {
        // Slots libjpeg left empty are skipped, and each table holds DCTSIZE2 (64) values.
        for (JQUANT_TBL* table : cinfo.quant_tbl_ptrs)
            if (table) tables.emplace_back(table->quantval, table->quantval + DCTSIZE2);
    });
    return tables;
}

// The tables libjpeg makes for a colour picture at this quality.
Tables referenceTables(int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    // With TRUE, every table value is capped at 255. At quality 1, libjpeg scales its base tables
    // by 5000 percent, so a base value of 16 becomes (16 * 5000 + 50) / 100 = 800 before the cap.
    // Equal tables at quality 1 therefore show the writer applies the same cap.
    jpeg_set_quality(&cinfo, quality, TRUE);
    Tables tables;
    for (JQUANT_TBL* table : cinfo.quant_tbl_ptrs)
        if (table) tables.emplace_back(table->quantval, table->quantval + DCTSIZE2);
    jpeg_destroy_compress(&cinfo);
    return tables;
}

// Each test gets its own empty temporary folder, and folderEntries lists it with hidden files
// included.
class JpegWriterTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QStringList folderEntries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir_;
};

TEST_F(JpegWriterTest, RoundTripKeepsSizeAndPixelsForEveryPictureFormat) {
    const struct {
        const char* name;
        QImage::Format format;
    } cases[] = {
        {"rgb32", QImage::Format_RGB32},
        {"argb32", QImage::Format_ARGB32},
        {"argb32pm", QImage::Format_ARGB32_Premultiplied},
        {"rgb888", QImage::Format_RGB888},
        {"bgr888", QImage::Format_BGR888},
        {"rgba8888", QImage::Format_RGBA8888},
        {"rgb16", QImage::Format_RGB16},
        {"gray8", QImage::Format_Grayscale8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 97 x 61 is not a multiple of 8 or 16, so the blocks at the right and bottom edges lie
        // partly outside the picture.
        const QImage picture = gradient(97, 61, c.format);
        const QString file = path(QString(c.name) + ".jpg");
        SavePictureAsJpg(picture, file, 100);
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), QSize(97, 61));
        // Every format, including alpha, 16-bit and grey, must come back within 10 per channel.
        EXPECT_LE(largestDifference(back, picture), 10);
    }
}

TEST_F(JpegWriterTest, EncodingInMemoryGivesTheFilesBytesAndItsFailures) {
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_RGB16}) {
        SCOPED_TRACE(format);
        for (const int quality : {75, 100}) {
            const QImage picture = gradient(97, 61, format);
            const QString file = path(QStringLiteral("memory.jpg"));
            SavePictureAsJpg(picture, file, static_cast<quint8>(quality));
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // For each format and quality, the bytes made in memory must equal the written file's
            // bytes exactly.
            EXPECT_EQ(EncodeJpeg(picture, static_cast<quint8>(quality)), written.readAll())
                << quality;
        }
    }
    // A null picture and one a pixel wider than kJpegLargestSide are refused with number 5 and
    // libjpeg's code in the text, as when writing a file.
    for (const QImage& refused :
         {QImage(), QImage(kJpegLargestSide + 1, 1, QImage::Format_RGB32)}) {
        try {
            EncodeJpeg(refused, 100);
            ADD_FAILURE() << "no failure for " << refused.width();
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), 5);
            EXPECT_EQ(f.description(),
                      failureText(refused.isNull() ? JERR_EMPTY_IMAGE : JERR_IMAGE_TOO_BIG));
        }
    }
}

TEST_F(JpegWriterTest, QualityReachingTheEncoderIsExactlyTheValuePassed) {
    for (int quality : {1, 25, 50, 75, 99, 100}) {
        SCOPED_TRACE(quality);
        const QString file = path(QString("q%1.jpg").arg(quality));
        SavePictureAsJpg(gradient(32, 16), file, static_cast<quint8>(quality));
        const Tables stored = storedTables(file);
        ASSERT_FALSE(stored.empty());
        // Equal tables show that the quality passed reaches libjpeg's quality scaling unchanged.
        EXPECT_EQ(stored, referenceTables(quality));
        // Neighbouring qualities give other tables, so the comparison can tell them apart.
        EXPECT_NE(stored, referenceTables(quality == 100 ? 99 : quality + 1));
    }
}

// The luma component's sampling factors stored in a JPEG file (chroma is always 1 x 1).
QSize lumaSampling(const QString& fileName) {
    QSize sampling;
    readHeader(fileName, [&](const jpeg_decompress_struct& cinfo) {
        // Component 0 is luma. Its factors, against chroma's 1 x 1, say whether colour is
        // subsampled: 2 x 2 halves colour resolution both across and down.
        sampling = QSize(cinfo.comp_info[0].h_samp_factor, cinfo.comp_info[0].v_samp_factor);
    });
    return sampling;
}

TEST_F(JpegWriterTest, HighQualitiesKeepColourAtFullResolution) {
    const struct {
        int quality;
        QSize sampling;
    } cases[] = {{100, {1, 1}}, {95, {1, 1}}, {90, {1, 1}},
                 {89, {2, 2}},  {75, {2, 2}}, {1, {2, 2}}};
    // The cases place the change between 89 and 90: 90 and above keep full colour, while 89 and
    // below halve it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        const QString file = path(QString("s%1.jpg").arg(c.quality));
        SavePictureAsJpg(gradient(40, 24), file, static_cast<quint8>(c.quality));
        EXPECT_EQ(lumaSampling(file), c.sampling);
    }
}

TEST_F(JpegWriterTest, OnePixelColouredLinesStayTheirColourAtQuality100) {
    // Red and blue lines one pixel apart: with colour halved they would blend into purple.
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, x % 2 == 0 ? qRgb(220, 20, 20) : qRgb(20, 40, 220));
    const QString file = path("lines.jpg");
    SavePictureAsJpg(picture, file, 100);
    const QImage back(file);
    ASSERT_EQ(back.size(), picture.size());
    // Blended lines would average about (120, 30, 120), which is 100 away from the red line's red,
    // far beyond this tolerance of 12.
    EXPECT_LE(largestDifference(back, picture), 12);
}

TEST_F(JpegWriterTest, FailuresCarryNumberFiveAndTheWritersOwnErrorNumber) {
    const struct {
        const char* name;
        QImage picture;
        QString fileName;
        int number;
        QString reason;  // what a file that cannot be written adds, in brackets
    } cases[] = {
        {"missing folder", gradient(8, 8), path("no such folder/x.jpg"), JERR_FILE_WRITE,
         " (the folder of \"x.jpg\" does not exist)"},
        {"target is a folder", gradient(8, 8), dir_.path(), JERR_FILE_WRITE,
         " (a folder named \"" + QFileInfo(dir_.path()).fileName() + "\" is in the way)"},
        {"too wide", QImage(65501, 1, QImage::Format_RGB32), path("wide.jpg"), JERR_IMAGE_TOO_BIG,
         ""},
        {"too high", QImage(1, 65501, QImage::Format_RGB32), path("high.jpg"), JERR_IMAGE_TOO_BIG,
         ""},
        {"null picture", QImage(), path("null.jpg"), JERR_EMPTY_IMAGE, ""},
    };
    // 65501 is one more than the largest side accepted, in either direction. Only the cases whose
    // file cannot be written add a bracketed reason naming the file or the folder in the way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Failure f = expectFailure(c.picture, c.fileName);
        EXPECT_EQ(f.number(), 5);
        EXPECT_EQ(f.description(), failureText(c.number) + c.reason);
    }
    // Nothing was left behind, temporary files included.
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(", ").toStdString();
}

TEST_F(JpegWriterTest, LargestAcceptedSideIsWritten) {
    const QString file = path("edge.jpg");
    // Exactly 65500 wide is written, which is the edge of the too-wide case above.
    SavePictureAsJpg(QImage(65500, 1, QImage::Format_RGB32), file, 100);
    EXPECT_EQ(QImageReader(file).size(), QSize(65500, 1));
}

TEST_F(JpegWriterTest, FailedWriteLeavesAnExistingFileAsItWas) {
    const QString file = path("slide.jpg");
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    // The picture is refused as too big, so the existing file must keep "keep me" and no temporary
    // file may be left beside it.
    const Failure f = expectFailure(QImage(65501, 2, QImage::Format_RGB32), file);
    EXPECT_EQ(f.description(), failureText(JERR_IMAGE_TOO_BIG));
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    EXPECT_EQ(folderEntries(), QStringList{"slide.jpg"});
}

TEST_F(JpegWriterTest, SuccessfulWriteReplacesAnExistingFile) {
    const QString file = path("slide.jpg");
    SavePictureAsJpg(gradient(40, 30), file, 100);
    // The second, smaller picture replaces the first, and only one file remains.
    SavePictureAsJpg(gradient(20, 10), file, 100);
    EXPECT_EQ(QImageReader(file).size(), QSize(20, 10));
    EXPECT_EQ(folderEntries(), QStringList{"slide.jpg"});
}

TEST_F(JpegWriterTest, NameIsUsedUnchangedAndNonAsciiPathsWork) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Präsentation 日本")));
    const QString file = path(QStringLiteral("Präsentation 日本/Folie é"));
    // No extension is added: the file is named "Folie é" exactly, and its JPEG format is told from
    // its content.
    SavePictureAsJpg(gradient(24, 12), file, 100);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + ".jpg"));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.read().size(), QSize(24, 12));
}

}  // namespace
}  // namespace slidevane
