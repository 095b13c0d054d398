#include "export/png_writer.h"

#include "common/failure.h"
#include "export/jpeg_writer.h"

#include <QBuffer>

#include <csetjmp>
#include <exception>
#include <vector>

#include <png.h>

namespace slidevane {

namespace {

// libpng's own failures that are neither an empty picture nor a failed write.
constexpr int kEncoderRefusal = 1;

// What libpng's callbacks reach: the device the file goes to, and how the write ended.
struct Sink {
    QIODevice* device;
    bool writeFailed = false;
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->device->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length)) !=
        static_cast<qint64>(length)) {
        sink->writeFailed = true;
        png_error(png, "write");
    }
}

void flushData(png_structp) {}

// libpng reports a failure by longjmp back to encode's setjmp; its warnings are passed over.
[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Compresses the rows onto the device: 0, or the error number of the failure. Nothing in this
// frame may need a destructor between setjmp and a libpng call; the row source is called
// between libpng calls, never inside one, and its exception is passed on.
int encode(QSize size, const std::function<const uchar*(int y)>& row, QIODevice& device,
           int compression) {
    Sink sink{&device};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return kEncoderRefusal;
    png_infop info = png_create_info_struct(png);
    std::exception_ptr rowFailure;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return sink.writeFailed ? jpeg_error::FileWrite : kEncoderRefusal;
    }
    png_set_write_fn(png, &sink, writeData, flushData);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width()),
                 static_cast<png_uint_32>(size.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Format_RGB32 words as they lie in memory: the fourth byte is dropped, and on a
    // little-endian machine the colours come blue first.
    png_set_filler(png, 0, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) png_set_bgr(png);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* samples = nullptr;
        try {
            samples = row(y);
        } catch (...) {
            rowFailure = std::current_exception();
        }
        if (rowFailure) break;
        png_write_row(png, samples);
    }
    if (!rowFailure) png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (rowFailure) std::rethrow_exception(rowFailure);
    return 0;
}

}  // namespace

QByteArray EncodePng(const QImage& picture, int compression) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        RaiseImageWriterError(jpeg_error::EmptyPicture);
    const QImage rgb = picture.format() == QImage::Format_RGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (const int code = encode(
            rgb.size(), [&rgb](int y) { return rgb.constScanLine(y); }, buffer, compression);
        code != 0)
        RaiseImageWriterError(code);
    return buffer.data();
}

void SaveRowsAsPng(QSize size, const PngRowSource& rows, const QString& fileName) {
    if (size.isEmpty()) RaiseImageWriterError(jpeg_error::EmptyPicture);
    std::vector<uchar> row(static_cast<size_t>(size.width()) * 4);
    WriteImageFile(fileName, [&](QIODevice& device) {
        return encode(
            size,
            [&](int y) {
                rows(y, row.data());
                return static_cast<const uchar*>(row.data());
            },
            device, kPngCompression);
    });
}

}  // namespace slidevane
