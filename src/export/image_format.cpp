/*
 * Keeps one static table row per image kind and answers every ImageFormat question by looking up
 * the row for its kind. Each row gives the names, extension, largest side, whether quality
 * applies, and two function pointers: one encodes a whole image, the other streams rows into a
 * file. The constructor clamps the quality once and passes it to every encoder; the PNG entries
 * ignore it. KindNamed, KindNames and Kinds walk the table in order, so a new row reaches all
 * three. ReadImageFormat builds a format from the settings, with JPEG as the fallback, and then
 * chooses a pixel width or a resolution as the slide size.
 */
#include "export/image_format.h"

#include "export/image_resolution.h"
#include "export/jpeg_writer.h"
#include "export/png_writer.h"
#include "platform/settings.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace slidevane {

namespace {

// One row per kind of file: everything the rest of the program asks of a format.
struct FormatRow {
    ImageKind kind;
    const char* name;
    const char* alias;  // also accepted when asked for by name
    const char* displayName;
    const char* extension;
    int largestSide;
    bool lossy;
    QByteArray (*encode)(const QImage& picture, int quality);
    void (*saveRows)(QSize size, const ImageRowSource& rows, const QString& fileName, int quality);
};

// The JPEG lambdas narrow the already clamped int quality to the quint8 the JPEG writers take.
const FormatRow kFormats[] = {
    {ImageKind::Jpeg, "jpeg", "jpg", "JPEG", ".jpg", kJpegLargestSide, true,
     [](const QImage& picture, int quality) {
         return EncodeJpeg(picture, static_cast<quint8>(quality));
     },
     [](QSize size, const ImageRowSource& rows, const QString& fileName, int quality) {
         SaveRowsAsJpg(size, rows, fileName, static_cast<quint8>(quality));
     }},
    {ImageKind::Png, "png", "png", "PNG", ".png", kPngLargestSide, false,
     [](const QImage& picture, int) { return EncodePng(picture); },
     [](QSize size, const ImageRowSource& rows, const QString& fileName, int) {
         SaveRowsAsPng(size, rows, fileName);
     }},
};

const FormatRow& rowOf(ImageKind kind) {
    const auto found = std::find_if(std::begin(kFormats), std::end(kFormats),
                                    [kind](const FormatRow& row) { return row.kind == kind; });
    // The found row is dereferenced without a check, so every kind handed to a format must have a
    // row in kFormats.
    return *found;
}

}  // namespace

ImageFormat::ImageFormat(ImageKind kind, int quality, SlideSize size)
    : kind_(kind), quality_(std::clamp(quality, kLowestQuality, kHighestQuality)), size_(size) {}

// A copy that keeps kind and quality and replaces only the slide size.
ImageFormat ImageFormat::withSlideSize(const SlideSize& size) const {
    ImageFormat format = *this;
    format.size_ = size;
    return format;
}

bool ImageFormat::takesQuality() const {
    return rowOf(kind_).lossy;
}

QString ImageFormat::extension() const {
    return QString::fromLatin1(rowOf(kind_).extension);
}

QString ImageFormat::name() const {
    return QString::fromLatin1(rowOf(kind_).name);
}

QString ImageFormat::displayName() const {
    return QString::fromLatin1(rowOf(kind_).displayName);
}

int ImageFormat::largestSide() const {
    return rowOf(kind_).largestSide;
}

// The smaller of the format's own limit and kLargestPixelsAsked. It bounds the pixel width that
// ReadImageFormat accepts from the settings.
int ImageFormat::largestPixelsAsked() const {
    return std::min(largestSide(), kLargestPixelsAsked);
}

QByteArray ImageFormat::encode(const QImage& picture) const {
    return rowOf(kind_).encode(picture, quality_);
}

void ImageFormat::saveRows(QSize size, const ImageRowSource& rows, const QString& fileName) const {
    rowOf(kind_).saveRows(size, rows, fileName, quality_);
}

std::optional<ImageKind> ImageFormat::KindNamed(const QString& name) {
    // The name is trimmed and lowercased before matching, so " JPG " finds the JPEG row through
    // its alias.
    const QString wanted = name.trimmed().toLower();
    for (const FormatRow& row : kFormats) {
        if (wanted == QLatin1String(row.name) || wanted == QLatin1String(row.alias))
            return row.kind;
    }
    return std::nullopt;
}

QString ImageFormat::KindNames() {
    QStringList names;
    for (const FormatRow& row : kFormats) names << QString::fromLatin1(row.name);
    // The names are joined in table order, giving "jpeg|png" for these two rows.
    return names.join(QLatin1Char('|'));
}

QList<ImageKind> ImageFormat::Kinds() {
    QList<ImageKind> kinds;
    for (const FormatRow& row : kFormats) kinds << row.kind;
    return kinds;
}

ImageFormat ReadImageFormat(Settings& settings) {
    const std::optional<ImageKind> kind =
        ImageFormat::KindNamed(settings.ReadSetting(kFormatSetting, QString()));
    // A missing or unknown format setting gives JPEG.
    const ImageFormat format(kind.value_or(ImageKind::Jpeg));
    // A width that ParsePixelSide accepts within largestPixelsAsked takes precedence. Otherwise
    // the slide size comes from the resolution setting.
    const std::optional<int> width = ParsePixelSide(
        settings.ReadSetting(kPixelWidthSetting, QString()), format.largestPixelsAsked());
    return format.withSlideSize(width ? SlideSize::InPixels(*width, 0)
                                      : SlideSize::AtResolution(ReadResolution(settings)));
}

}  // namespace slidevane
