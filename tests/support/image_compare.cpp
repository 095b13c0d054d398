/*
 * Compares pictures for tests. `onWhite` paints any picture over an opaque white RGB32 canvas, and
 * `psnr` flattens both pictures that way before summing squared per-channel differences over the
 * region. Transparency in either picture therefore counts as white.
 */
#include "support/image_compare.h"

#include <QPainter>

#include <cmath>

namespace slidevane::fixtures {

QImage onWhite(const QImage& picture) {
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, picture);
    painter.end();
    return opaque;
}

double psnr(const QImage& actual, const QImage& reference, QRect region) {
    if (actual.size() != reference.size() || actual.isNull()) return 0.0;
    // An empty region means the whole picture; any other region is then clipped to the picture's
    // bounds.
    if (region.isEmpty()) region = actual.rect();
    region &= actual.rect();
    const QImage a = onWhite(actual);
    const QImage b = onWhite(reference);
    double squares = 0.0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = region.left(); x <= region.right(); ++x) {
            const int dr = qRed(pa[x]) - qRed(pb[x]);
            const int dg = qGreen(pa[x]) - qGreen(pb[x]);
            const int db = qBlue(pa[x]) - qBlue(pb[x]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    // The mean is taken over three channels per pixel. For a 10x10 region where every red value
    // differs by 255: squares is 100*65025, mean is 21675, and the result is 10*log10(3), about
    // 4.77 dB.
    const double mean = squares / (3.0 * region.width() * region.height());
    // Identical pixels give a mean of 0, where the logarithm would be infinite, so the fixed value
    // 99 is returned instead.
    if (mean == 0.0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / mean);
}

}  // namespace slidevane::fixtures
