#pragma once

#include <QSize>
#include <QString>

namespace slidevane {

// How big slide pictures are drawn: at a resolution (the page's size in inches times so many
// dots per inch) or to a size in pixels (a width, a height, or a box both give). Every slide
// of a deck has the deck's page size, so every picture of a deck has the same size.
class SlideSize {
  public:
    // 96 dots per inch: the screen's resolution.
    SlideSize() = default;
    static SlideSize AtResolution(double dotsPerInch);
    // `width` and `height` in pixels, 0 for a side that follows the page's aspect; at least
    // one of them from 1 up. With both, the page fits inside the box without distortion.
    static SlideSize InPixels(int width, int height);

    bool inPixels() const { return width_ > 0 || height_ > 0; }
    // For a size at a resolution.
    double dotsPerInch() const { return dotsPerInch_; }
    // For a size in pixels: the sides asked for, 0 for one that follows the aspect.
    int width() const { return width_; }
    int height() const { return height_; }

    // The picture's size in pixels for a page of `width` x `height` (in 1/100 mm, or any unit
    // both share): at least 1 x 1; a side that follows the aspect is rounded to the nearest
    // pixel, halves up.
    QSize pixelsFor(qint64 pageWidth, qint64 pageHeight) const;

    // In a user's words: "96 dpi", "320 pixels wide", "240 pixels high", "fit in 320 x 240
    // pixels".
    QString describe() const;

    friend bool operator==(const SlideSize&, const SlideSize&) = default;

  private:
    double dotsPerInch_ = 96.0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace slidevane
