#pragma once

#include "platform/settings_keys.h"
#include "platform/slide_size.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace slidevane {

class Settings;

// The kinds of file an image can be written as. A new kind is one row of the table in
// image_format.cpp and its encoder.
enum class ImageKind { Jpeg, Png };

// Fills `row` with row `y` of a picture, as Format_RGB32 pixels; may throw Failure.
using ImageRowSource = std::function<void(int y, uchar* row)>;

// What an image of a job is written as: the kind of file, for JPEG its quality, and how big a
// slide's picture is (a resolution or a size in pixels, which the engine draws at). The same
// value goes to the per-slide exports, the joined image, the window and the command line, so
// that names, extensions, sizes and encoders never disagree.
class ImageFormat {
  public:
    // JPEG at quality 100 with full-resolution colour: the program's default.
    ImageFormat() = default;
    explicit ImageFormat(ImageKind kind, int quality = kDefaultQuality, SlideSize size = {});

    ImageKind kind() const { return kind_; }
    // 1 to 100; only JPEG uses it.
    int quality() const { return quality_; }
    // Whether the kind takes a quality at all (lossless kinds do not).
    bool takesQuality() const;
    // How big each slide's picture is; 96 dpi unless chosen.
    const SlideSize& slideSize() const { return size_; }
    // The same format with slides of `size`.
    ImageFormat withSlideSize(const SlideSize& size) const;

    // The file name extension with its dot: ".jpg", ".png".
    QString extension() const;
    // The name the command line and the settings use: "jpeg", "png".
    QString name() const;
    // The name users read: "JPEG", "PNG".
    QString displayName() const;
    // The longest side a file of this kind can have.
    int largestSide() const;
    // The longest side a size in pixels may ask for: the file's limit, and never more than
    // kLargestPixelsAsked.
    int largestPixelsAsked() const;

    // The picture's bytes in this format; throws Failure 5 as the encoders do.
    QByteArray encode(const QImage& picture) const;
    // A picture of `size` written row by row through OutputFile, never whole in memory.
    void saveRows(QSize size, const ImageRowSource& rows, const QString& fileName) const;

    // The kind a name ("jpeg", "jpg", "png", any case) stands for; none for anything else.
    static std::optional<ImageKind> KindNamed(const QString& name);
    // "jpeg|png": the names to offer, in table order.
    static QString KindNames();
    // Every kind, in table order.
    static QList<ImageKind> Kinds();

    static constexpr int kDefaultQuality = 100;
    static constexpr int kLowestQuality = 1;
    static constexpr int kHighestQuality = 100;
    // The most pixels a side asked for may have, whatever the kind: JPEG's own limit. A slide
    // drawn larger would take more than the office's memory limit anyway (4 bytes a pixel).
    static constexpr int kLargestPixelsAsked = 65500;

    friend bool operator==(const ImageFormat&, const ImageFormat&) = default;

  private:
    ImageKind kind_ = ImageKind::Jpeg;
    int quality_ = kDefaultQuality;
    SlideSize size_;
};

// The window's stored choice of kind, under "Format" as its name; JPEG when none is stored or
// the stored text names no kind. The window writes JPEG at the default quality, at the stored
// width in pixels ("PixelWidth") when one is stored and fits the kind, else at the stored
// resolution (ReadResolution).
inline const QString kFormatSetting = settings_key::kFormat;
ImageFormat ReadImageFormat(Settings& settings);

}  // namespace slidevane
