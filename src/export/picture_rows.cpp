/*
 * Reads a picture one RGB32 row at a time. The constructor opens the file with stdio and checks
 * its first bytes: a JPEG or PNG signature sets up libjpeg or libpng to decode rows as asked. Any
 * other file, or a JPEG or PNG the row decoder turns down, is closed and read whole by
 * QImageReader. readRow then picks its source by which Decoder member is live: png set means PNG,
 * file still open means JPEG, neither means the whole image. Decoding errors jump back to the
 * setjmp in the Decoder method that made the library call, and readRow turns them into Failure
 * InvalidPicture.
 */
#include "export/picture_rows.h"

#include "common/failure.h"
#include "common/paths.h"
#include "export/jpeg_errors.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace slidevane {

namespace {

// The image reader's limit on one picture's memory, which decides what counts as loadable.
bool beyondReaderLimit(QSize size) {
    // The limit is in megabytes, and 0 means none. With a limit of 256, a picture of 10000 x 10000
    // pixels needs 400,000,000 bytes at four a pixel, more than 268,435,456, so it is refused.
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 && qint64(size.width()) * size.height() * 4 > qint64(megabytes) << 20;
}

bool startsLikeJpeg(std::FILE* file) {
    unsigned char marker[2] = {0, 0};
    // A JPEG stream begins with the marker bytes FF D8. The rewind lets the decoder read the file
    // from its first byte.
    const bool jpeg = std::fread(marker, 1, 2, file) == 2 && marker[0] == 0xFF && marker[1] == 0xD8;
    std::rewind(file);
    return jpeg;
}

bool startsLikePng(std::FILE* file) {
    png_byte signature[8] = {};
    const bool png = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    std::rewind(file);
    return png;
}

// The jump lands at the setjmp on png_jmpbuf, so the Decoder method that called libpng returns
// false.
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

struct PictureRows::Decoder {
    // A JPEG being decoded.
    std::FILE* file = nullptr;
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    bool created = false;
    // A PNG being decoded.
    png_structp png = nullptr;
    png_infop pngInfo = nullptr;
    // Any other picture, read whole.
    QImage whole;

    QSize size;
    int next = 0;

    // The decoders are destroyed before the file they read from is closed.
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (png) png_destroy_read_struct(&png, &pngInfo, nullptr);
        if (file) std::fclose(file);
    }

    // Header and start of decompression; false when libjpeg refuses the file.
    bool startJpeg() {
        cinfo.err = errors.install();
        // A failure inside the libjpeg calls below jumps back to this setjmp, and the file is then
        // refused.
        if (setjmp(errors.jump)) return false;
        jpeg_create_decompress(&cinfo);
        created = true;
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        // Other colour spaces, such as CMYK, are left for QImageReader.
        if (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB &&
            cinfo.jpeg_color_space != JCS_GRAYSCALE)
            return false;
        cinfo.out_color_space = kJpegRgb32;
        jpeg_start_decompress(&cinfo);
        return true;
    }

    // Header, and the transforms that give Format_RGB32 rows; false when the file is no PNG
    // libpng reads row by row as it is (interlaced, or with samples of 16 bits or alpha: such
    // files are read whole).
    bool startPng() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
        if (!png) return false;
        pngInfo = png_create_info_struct(png);
        if (!pngInfo || setjmp(png_jmpbuf(png))) return false;
        png_init_io(png, file);
        png_read_info(png, pngInfo);
        const int colour = png_get_color_type(png, pngInfo);
        // Only 8-bit RGB or grey without interlacing becomes four bytes a pixel through the
        // transforms below. Palette, alpha and 16-bit files are read whole.
        if (png_get_bit_depth(png, pngInfo) != 8 ||
            png_get_interlace_type(png, pngInfo) != PNG_INTERLACE_NONE ||
            (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_GRAY))
            return false;
        if (colour == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
        // 0xffRRGGBB words as they lie in memory.
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // On a little-endian machine the bytes B, G, R, 0xff make the word 0xffRRGGBB. On a
            // big-endian one the order is 0xff, R, G, B.
            png_set_bgr(png);
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        } else {
            png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
        }
        png_read_update_info(png, pngInfo);
        return true;
    }

    bool readPngRow(uchar* row) {
        // The setjmp is repeated for each row, because its jump target must be in a frame that is
        // still live when libpng fails.
        if (setjmp(png_jmpbuf(png))) return false;
        png_read_row(png, row, nullptr);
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
    // A file that exists but cannot be opened, for lack of permission say, counts as an
    // undecodable picture.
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
        // Clearing created keeps the destructor from destroying the decompression a second time.
        d.created = false;
    } else if (startsLikePng(d.file)) {
        if (d.startPng()) {
            d.size = QSize(static_cast<int>(png_get_image_width(d.png, d.pngInfo)),
                           static_cast<int>(png_get_image_height(d.png, d.pngInfo)));
            if (beyondReaderLimit(d.size)) throw Failure(fail::InvalidPicture);
            return;
        }
        if (d.png) png_destroy_read_struct(&d.png, &d.pngInfo, nullptr);
    }
    // With file null and png null, readRow takes the whole-image branch.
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
    // next counts the rows already handed out, so a call after the last row fails instead of
    // reading past the picture.
    if (d.next >= d.size.height()) throw Failure(fail::InvalidPicture);
    if (d.png) {
        if (!d.readPngRow(row)) throw Failure(fail::InvalidPicture);
    } else if (d.file) {
        if (!d.readJpegRow(row)) throw Failure(fail::InvalidPicture);
    } else {
        std::memcpy(row, d.whole.constScanLine(d.next), static_cast<size_t>(d.size.width()) * 4);
    }
    ++d.next;
}

}  // namespace slidevane
