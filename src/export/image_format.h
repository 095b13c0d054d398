#pragma once

#include "platform/settings_keys.h"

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

// What an image of a job is written as: the kind of file and, for JPEG, its quality. The same
// value goes to the per-slide exports, the joined image, the window and the command line, so
// that names, extensions and encoders never disagree.
class ImageFormat {
  public:
    // JPEG at quality 100 with full-resolution colour: the program's default.
    ImageFormat() = default;
    explicit ImageFormat(ImageKind kind, int quality = kDefaultQuality);

    ImageKind kind() const { return kind_; }
    // 1 to 100; only JPEG uses it.
    int quality() const { return quality_; }
    // Whether the kind takes a quality at all (lossless kinds do not).
    bool takesQuality() const;

    // The file name extension with its dot: ".jpg", ".png".
    QString extension() const;
    // The name the command line and the settings use: "jpeg", "png".
    QString name() const;
    // The name users read: "JPEG", "PNG".
    QString displayName() const;
    // The longest side a file of this kind can have.
    int largestSide() const;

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

    friend bool operator==(const ImageFormat&, const ImageFormat&) = default;

  private:
    ImageKind kind_ = ImageKind::Jpeg;
    int quality_ = kDefaultQuality;
};

// The window's stored choice of kind, under "Format" as its name; JPEG when none is stored or
// the stored text names no kind. The window always writes JPEG at the default quality.
inline const QString kFormatSetting = settings_key::kFormat;
ImageFormat ReadImageFormat(Settings& settings);

}  // namespace slidevane
