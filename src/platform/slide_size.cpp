#include "platform/slide_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace slidevane {

namespace {

constexpr double kHundredthsOfMillimetrePerInch = 2540.0;

// side * numerator / denominator to the nearest whole number, halves up; all positive. Whole
// numbers, so that a page of the box's own aspect gets the box exactly.
qint64 scaled(qint64 side, qint64 numerator, qint64 denominator) {
    return (2 * side * numerator + denominator) / (2 * denominator);
}

}  // namespace

SlideSize SlideSize::AtResolution(double dotsPerInch) {
    SlideSize size;
    size.dotsPerInch_ = dotsPerInch;
    return size;
}

SlideSize SlideSize::InPixels(int width, int height) {
    SlideSize size;
    size.width_ = std::max(width, 0);
    size.height_ = std::max(height, 0);
    return size;
}

QSize SlideSize::pixelsFor(qint64 pageWidth, qint64 pageHeight) const {
    pageWidth = std::max<qint64>(pageWidth, 1);
    pageHeight = std::max<qint64>(pageHeight, 1);
    qint64 width = 0;
    qint64 height = 0;
    if (!inPixels()) {
        width = std::lround(double(pageWidth) * dotsPerInch_ / kHundredthsOfMillimetrePerInch);
        height = std::lround(double(pageHeight) * dotsPerInch_ / kHundredthsOfMillimetrePerInch);
    } else if (height_ == 0 ||
               (width_ > 0 && qint64(width_) * pageHeight <= qint64(height_) * pageWidth)) {
        // The width is given, or is the side of the box the page meets first.
        width = width_;
        height = scaled(width_, pageHeight, pageWidth);
    } else {
        height = height_;
        width = scaled(height_, pageWidth, pageHeight);
    }
    // A page of absurd proportions must not wrap around: the encoder refuses the size instead.
    const auto side = [](qint64 pixels) {
        return int(std::clamp<qint64>(pixels, 1, std::numeric_limits<int>::max()));
    };
    return {side(width), side(height)};
}

QString SlideSize::describe() const {
    if (!inPixels()) return QStringLiteral("%1 dpi").arg(dotsPerInch_);
    if (height_ == 0) return QStringLiteral("%1 pixels wide").arg(width_);
    if (width_ == 0) return QStringLiteral("%1 pixels high").arg(height_);
    return QStringLiteral("fit in %1 x %2 pixels").arg(width_).arg(height_);
}

}  // namespace slidevane
