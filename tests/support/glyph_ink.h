#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>

#include <vector>

namespace slidevane::fixtures {

// The empty boxes drawn for missing glyphs in `picture`: dark outlines of a glyph's size (28 pt
// text at 96 dpi at least) with nothing inside them. Glyphs with strokes inside their outline
// (日, ✭) do not count.
int countEmptyBoxes(const QImage& picture);

// The dark pixels of `picture` inside `inches` (at 96 dpi), moved to the top left of their bounds.
std::vector<QPoint> inkOf(const QImage& picture, const QRectF& inches);

// How much two glyphs' ink lies in the same places, aligned at their top left, a pixel's give
// allowed for smoothing: 1 the same, 0 nothing alike (an empty box against a star).
double inkOverlap(const std::vector<QPoint>& a, const std::vector<QPoint>& b);

}  // namespace slidevane::fixtures
