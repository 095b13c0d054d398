#include "export/picture_rows.h"

#include "common/failure.h"
#include "common/paths.h"
#include "export/jpeg_errors.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace slidevane {

namespace {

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
    JpegErrors errors{};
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
        cinfo.err = errors.install();
        if (setjmp(errors.jump)) return false;
        jpeg_create_decompress(&cinfo);
        created = true;
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        if (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB &&
            cinfo.jpeg_color_space != JCS_GRAYSCALE)
            return false;
        cinfo.out_color_space = kJpegRgb32;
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
