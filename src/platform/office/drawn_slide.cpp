#include "platform/office/drawn_slide.h"

#include "common/bitmap_file.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <tiffio.h>

#include <cstdarg>

namespace slidevane {

namespace {

// libtiff reports through process-wide handlers; the reason of a failed read is given by the
// return value here, so its messages are not printed.
void quiet(const char*, const char*, va_list) {}

// A TIFF file as the office writes it (LZW-compressed RGB or RGBA strips) in the picture's
// pixel order: RGBA bytes, top row first. Null when libtiff cannot read it.
QImage readTiff(const QString& fileName, QString* error) {
    TIFFSetErrorHandler(quiet);
    TIFFSetWarningHandler(quiet);
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tiff) {
        if (error) *error = QStringLiteral("the office's drawing cannot be opened.");
        return {};
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    uint16_t samples = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    QImage picture;
    // Without a fourth sample libtiff fills in opaque alpha; the picture then needs none.
    if (width > 0 && height > 0 && width <= 65535 && height <= 65535)
        picture = QImage(static_cast<int>(width), static_cast<int>(height),
                         samples >= 4 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    // libtiff's ABGR words are R, G, B, A bytes in memory on every byte order.
    if (picture.isNull() ||
        !TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(picture.bits()),
                                   ORIENTATION_TOPLEFT, 0)) {
        if (error) *error = QStringLiteral("the office's drawing cannot be read.");
        picture = QImage();
    }
    TIFFClose(tiff);
    return picture;
}

}  // namespace

QImage ReadDrawnSlide(const QString& file, QSize size, QString* error) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    QImage picture = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")
                         ? readTiff(file, error)
                         : ReadPictureFile(file, error);
    QFile::remove(file);
    if (picture.isNull()) return {};
    if (picture.size() != size) {
        // Scaling would blur the slide; a picture of another size is no picture of it.
        if (error) {
            *error = QStringLiteral("the office drew %1 x %2 pixels instead of %3 x %4.")
                         .arg(picture.width())
                         .arg(picture.height())
                         .arg(size.width())
                         .arg(size.height());
        }
        return {};
    }
    if (picture.hasAlphaChannel()) {
        // A slide is opaque; what the office left transparent is white paper.
        QImage opaque(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
        return opaque;
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace slidevane
