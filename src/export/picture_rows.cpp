#include "export/picture_rows.h"

#include "common/failure.h"
#include "common/paths.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t
#include <cstring>

#include <jpeglib.h>

namespace slidevane {

namespace {

// libjpeg leaves a failed call through error_exit; it jumps back to the caller instead of
// exiting the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings (a file cut short, say) are read past, as Qt does

constexpr J_COLOR_SPACE kRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The image reader's limit on one picture's memory, which decides what counts as loadable.
bool beyondReaderLimit(QSize size) {
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 && qint64(size.width()) * size.height() * 4 > qint64(megabytes) << 20;
}

bool startsLikeJpeg(std::FILE* file) {
    unsigned char marker[2] = {0, 0};
    const bool jpeg = std::fread(marker, 1, 2, file) == 2 && marker[0] == 0xFF && marker[1] == 0xD8;
    std::rewind(file);
    return jpeg;
}

}  // namespace

struct PictureRows::Decoder {
    // A JPEG being decoded.
    std::FILE* file = nullptr;
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    bool created = false;
    // Any other picture, read whole.
    QImage whole;

    QSize size;
    int next = 0;

    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (file) std::fclose(file);
    }

    // Header and start of decompression; false when libjpeg refuses the file.
    bool startJpeg() {
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = onError;
        errors.pub.output_message = onMessage;
        if (setjmp(errors.jump)) return false;
        jpeg_create_decompress(&cinfo);
        created = true;
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        if (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB &&
            cinfo.jpeg_color_space != JCS_GRAYSCALE)
            return false;
        cinfo.out_color_space = kRgb32;
        jpeg_start_decompress(&cinfo);
        return true;
    }

    bool readJpegRow(uchar* row) {
        if (setjmp(errors.jump)) return false;
        JSAMPROW rows[1] = {row};
        return jpeg_read_scanlines(&cinfo, rows, 1) == 1;
    }
};

PictureRows::PictureRows(const QString& fileName) : decoder_(std::make_unique<Decoder>()) {
    Decoder& d = *decoder_;
    d.file = std::fopen(PathBytes(fileName).constData(), "rb");
    if (!d.file) throw Failure(QFile::exists(fileName) ? fail::InvalidPicture : fail::FileNotFound);
    if (startsLikeJpeg(d.file)) {
        if (d.startJpeg()) {
            d.size = QSize(static_cast<int>(d.cinfo.output_width),
                           static_cast<int>(d.cinfo.output_height));
            if (beyondReaderLimit(d.size)) throw Failure(fail::InvalidPicture);
            return;
        }
        // A JPEG kind libjpeg does not turn into RGB by itself (CMYK, say): read whole.
        jpeg_destroy_decompress(&d.cinfo);
        d.created = false;
    }
    std::fclose(d.file);
    d.file = nullptr;
    QImageReader reader(fileName);
    if (!reader.read(&d.whole))
        throw Failure(reader.error() == QImageReader::FileNotFoundError ? fail::FileNotFound
                                                                        : fail::InvalidPicture);
    d.whole = d.whole.convertToFormat(QImage::Format_RGB32);
    d.size = d.whole.size();
}

PictureRows::~PictureRows() = default;

QSize PictureRows::size() const {
    return decoder_->size;
}

void PictureRows::readRow(uchar* row) {
    Decoder& d = *decoder_;
    if (d.next >= d.size.height()) throw Failure(fail::InvalidPicture);
    if (d.file) {
        if (!d.readJpegRow(row)) throw Failure(fail::InvalidPicture);
    } else {
        std::memcpy(row, d.whole.constScanLine(d.next), static_cast<size_t>(d.size.width()) * 4);
    }
    ++d.next;
}

}  // namespace slidevane
