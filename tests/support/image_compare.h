#pragma once

#include <QImage>
#include <QRect>

namespace slidevane::fixtures {

// Peak signal-to-noise ratio of `actual` against `reference` over the RGB channels, in dB, in
// `region` (empty: the whole picture); 99 when they are identical, 0 when the sizes differ.
// A transparent reference counts as drawn on white paper.
double psnr(const QImage& actual, const QImage& reference, QRect region = {});

// The picture as opaque RGB32, what was transparent now white.
QImage onWhite(const QImage& picture);

}  // namespace slidevane::fixtures
