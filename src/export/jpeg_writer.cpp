#include "export/jpeg_writer.h"

#include "common/failure.h"

#include "export/jpeg_errors.h"
#include "export/output_file.h"

#include <QBuffer>

#include <cstring>
#include <functional>
#include <vector>

#include <jerror.h>

namespace slidevane {

namespace {

static_assert(jpeg_error::EmptyPicture == JERR_EMPTY_IMAGE);
static_assert(jpeg_error::FileWrite == JERR_FILE_WRITE);
static_assert(kJpegLargestSide == JPEG_MAX_DIMENSION);

constexpr size_t kOutputBufferSize = 64 * 1024;

// From this quality up, colour is kept at full resolution (4:4:4): halving it, libjpeg's
// default, blurs coloured text and thin coloured lines, which a user asking for a high quality
// does not expect. Below it, the smaller files of the default are the point.
constexpr int kFullColourQuality = 90;

// Streams the compressed data to the device in fixed-size pieces, so that a joined image of
// hundreds of megapixels never exists as one JPEG buffer in memory.
struct Destination {
    jpeg_destination_mgr pub;
    QIODevice* device;
    JOCTET buffer[kOutputBufferSize];
};

void initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBufferSize;
}

// The whole buffer is due here, whatever free_in_buffer says.
boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    if (dest->device->write(reinterpret_cast<const char*>(dest->buffer), kOutputBufferSize) !=
        static_cast<qint64>(kOutputBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    const qint64 used = static_cast<qint64>(kOutputBufferSize - dest->pub.free_in_buffer);
    if (used > 0 && dest->device->write(reinterpret_cast<const char*>(dest->buffer), used) != used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The libjpeg colour space in which the picture's rows can be handed over as they are, or
// JCS_UNKNOWN when each row has to be converted first.
J_COLOR_SPACE directColourSpace(QImage::Format format) {
    switch (format) {
        // 0xffRRGGBB words; alpha is ignored, as a conversion to RGB888 does.
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            return kJpegRgb32;
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
            return JCS_EXT_RGBX;
        case QImage::Format_RGB888:
            return JCS_RGB;
        case QImage::Format_BGR888:
            return JCS_EXT_BGR;
        default:
            return JCS_UNKNOWN;
    }
}

// One row as RGB888. Only this row is copied, so the memory cost stays one line whatever the
// picture's format.
void convertRow(const QImage& picture, int y, uchar* out) {
    const QImage row =
        picture.copy(0, y, picture.width(), 1).convertToFormat(QImage::Format_RGB888);
    std::memcpy(out, row.constScanLine(0), static_cast<size_t>(picture.width()) * 3);
}

// What the encoder is fed: rows top to bottom in one colour space.
struct RowInput {
    QSize size;
    J_COLOR_SPACE colourSpace;
    int components;
    // Row y's samples; may throw, which abandons the file.
    std::function<const uchar*(int y)> row;
};

// Compresses the rows onto the device. Returns 0, or libjpeg's message code of the failure.
// libjpeg reports failures by longjmp, so nothing in this frame may need a destructor; the row
// source is called between libjpeg calls, never inside one.
int encode(const RowInput& input, QIODevice& device, int quality) {
    jpeg_compress_struct cinfo{};
    JpegErrors errors;
    Destination dest;
    cinfo.err = errors.install();
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_compress(&cinfo);
        return code == 0 ? JERR_FILE_WRITE : code;
    }
    jpeg_create_compress(&cinfo);

    dest.device = &device;
    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = emptyOutputBuffer;
    dest.pub.term_destination = termDestination;
    cinfo.dest = &dest.pub;

    cinfo.image_width = static_cast<JDIMENSION>(input.size.width());
    cinfo.image_height = static_cast<JDIMENSION>(input.size.height());
    cinfo.input_components = input.components;
    cinfo.in_color_space = input.colourSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (quality >= kFullColourQuality) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);

    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        JSAMPROW row;
        try {
            // libjpeg only reads its input rows.
            row = const_cast<JSAMPROW>(input.row(y));
        } catch (...) {
            jpeg_destroy_compress(&cinfo);
            throw;
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

// Writes the rows to the file, which appears only once it is complete.
void write(const RowInput& input, const QString& fileName, quint8 quality) {
    WriteImageFile(fileName, [&](QIODevice& device) { return encode(input, device, quality); });
}

}  // namespace

namespace {

// The picture's rows as the encoder takes them; `converted` holds the row of a picture that
// has to be converted first.
RowInput pictureInput(const QImage& picture, std::vector<uchar>& converted) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        RaiseImageWriterError(jpeg_error::EmptyPicture);
    const J_COLOR_SPACE direct = directColourSpace(picture.format());
    RowInput input{
        picture.size(),
        direct == JCS_UNKNOWN ? JCS_RGB : direct,
        direct == JCS_EXT_BGRX || direct == JCS_EXT_XRGB || direct == JCS_EXT_RGBX ? 4 : 3,
        {}};
    if (direct == JCS_UNKNOWN) {
        converted.resize(static_cast<size_t>(picture.width()) * 3);
        input.row = [&picture, &converted](int y) {
            convertRow(picture, y, converted.data());
            return static_cast<const uchar*>(converted.data());
        };
    } else {
        input.row = [&picture](int y) { return picture.constScanLine(y); };
    }
    return input;
}

}  // namespace

void SavePictureAsJpg(const QImage& picture, const QString& fileName, quint8 quality) {
    std::vector<uchar> converted;
    write(pictureInput(picture, converted), fileName, quality);
}

QByteArray EncodeJpeg(const QImage& picture, quint8 quality) {
    std::vector<uchar> converted;
    const RowInput input = pictureInput(picture, converted);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (const int code = encode(input, buffer, quality); code != 0) RaiseImageWriterError(code);
    return buffer.data();
}

void SaveRowsAsJpg(QSize size, const JpegRowSource& rows, const QString& fileName, quint8 quality) {
    if (size.isEmpty()) RaiseImageWriterError(jpeg_error::EmptyPicture);
    std::vector<uchar> row(static_cast<size_t>(size.width()) * 4);
    write({size, kJpegRgb32, 4,
           [&](int y) {
               rows(y, row.data());
               return static_cast<const uchar*>(row.data());
           }},
          fileName, quality);
}

void RaiseImageWriterError(int number) {
    throw Failure(fail::InvalidProcedureCall,
                  QStringLiteral("Cannot save the image. GDI+ Error:") + QString::number(number));
}

void WriteImageFile(const QString& fileName, const std::function<int(QIODevice&)>& encode) {
    OutputFile file(fileName);
    int code = 0;
    try {
        code = encode(file.device());
    } catch (...) {
        file.cancel();
        throw;
    }
    // A file that could not be written says why, in the system's words.
    if (code == jpeg_error::FileWrite) file.fail();
    if (code != 0) {
        file.cancel();
        RaiseImageWriterError(code);
    }
    file.commit();
}

}  // namespace slidevane
