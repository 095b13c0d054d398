/*
 * Pixel checks on rendered slides. countEmptyBoxes counts dark connected shapes that form empty
 * rectangular outlines. inkOf collects the dark pixels of an area given in inches, shifted so the
 * topmost and leftmost ink lies at 0. inkOverlap scores how well two such ink sets match, allowing
 * a one-pixel shift.
 */
#include "support/glyph_ink.h"

#include "support/deck_fixtures.h"

#include <QSet>

#include <algorithm>

namespace slidevane::fixtures {

int countEmptyBoxes(const QImage& source) {
    const QImage picture = source.convertToFormat(QImage::Format_Grayscale8);
    const int width = picture.width();
    const int height = picture.height();
    // Dark means gray below 128, after conversion to 8-bit grayscale.
    const auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
    // One label per pixel, -1 until a flood fill reaches it, so each dark pixel starts at most one
    // component.
    std::vector<int> component(static_cast<size_t>(width) * height, -1);
    int boxes = 0;
    int label = 0;
    for (int y0 = 0; y0 < height; ++y0) {
        for (int x0 = 0; x0 < width; ++x0) {
            if (!dark(x0, y0) || component[y0 * width + x0] >= 0) continue;
            QRect bounds(x0, y0, 1, 1);
            std::vector<QPoint> pending{{x0, y0}};
            component[y0 * width + x0] = label;
            // A 4-connected flood fill on an explicit stack that grows bounds to the component's
            // bounding box; pixels touching only diagonally stay apart.
            while (!pending.empty()) {
                const QPoint p = pending.back();
                pending.pop_back();
                bounds |= QRect(p, QSize(1, 1));
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= width || q.y() >= height) continue;
                    int& seen = component[q.y() * width + q.x()];
                    if (seen >= 0 || !dark(q.x(), q.y())) continue;
                    seen = label;
                    pending.push_back(q);
                }
            }
            ++label;
            // As tall as a line's capitals at least (28 pt text at 96 dpi): the small closed parts
            // of some characters (the 口 of 語) are no boxes.
            if (bounds.width() < 10 || bounds.height() < 18) continue;
            const double aspect = double(bounds.width()) / bounds.height();
            // Keeps shapes from 0.3 to 1.5 times as wide as tall; e.g. a 12x24 box has aspect 0.5
            // and passes.
            if (aspect < 0.3 || aspect > 1.5) continue;
            // Four straight sides (an "o" has no corners) and nothing dark within.
            const auto inkedAlong = [&](bool vertical, int at) {
                const int length = vertical ? bounds.height() : bounds.width();
                int inked = 0;
                for (int i = 0; i < length; ++i) {
                    bool any = false;
                    for (int band = 0; band < 2 && !any; ++band) {
                        // Looks at the side's own line and the line one pixel inward (left and top
                        // add one, right and bottom subtract one), so a side drawn slightly off
                        // still counts.
                        const int across =
                            at + (at == (vertical ? bounds.left() : bounds.top()) ? band : -band);
                        any = vertical ? dark(across, bounds.top() + i)
                                       : dark(bounds.left() + i, across);
                    }
                    inked += any;
                }
                // A side is straight when at least 90% of its length is inked, e.g. 22 of 24
                // pixels.
                return inked >= length * 0.9;
            };
            // The interior leaves out a 4-pixel margin so a thick outline is not taken for ink
            // inside; a 10x18 box leaves a 2x10 interior.
            const QRect inner = bounds.adjusted(4, 4, -4, -4);
            bool emptyInside = true;
            for (int y = inner.top(); y <= inner.bottom() && emptyInside; ++y)
                for (int x = inner.left(); x <= inner.right() && emptyInside; ++x)
                    emptyInside = !dark(x, y);
            if (emptyInside && inkedAlong(true, bounds.left()) &&
                inkedAlong(true, bounds.right()) && inkedAlong(false, bounds.top()) &&
                inkedAlong(false, bounds.bottom()))
                ++boxes;
        }
    }
    return boxes;
}

std::vector<QPoint> inkOf(const QImage& picture, const QRectF& inches) {
    // The pixel area runs from toPixels of each inch corner; the loops stop before the bottom row
    // and right column.
    const QRect area(toPixels(inches.topLeft()), toPixels(inches.bottomRight()));
    std::vector<QPoint> ink;
    // The corner starts at the far edge, so the minima find the leftmost and topmost ink
    // separately, which need not be the same pixel.
    QPoint corner(area.right(), area.bottom());
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                ink.emplace_back(x, y);
                corner.setX(std::min(corner.x(), x));
                corner.setY(std::min(corner.y(), y));
            }
    for (QPoint& p : ink) p -= corner;
    return ink;
}

double inkOverlap(const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
    // An empty set on either side scores 0.
    if (a.empty() || b.empty()) return 0.0;
    const auto covered = [](const std::vector<QPoint>& ink, const std::vector<QPoint>& by) {
        QSet<std::pair<int, int>> places;
        for (const QPoint p : by) places.insert({p.x(), p.y()});
        qsizetype near = 0;
        for (const QPoint p : ink) {
            bool found = false;
            // A pixel counts as covered when the other set has ink within one pixel of it in any
            // direction, diagonals included.
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = places.contains({p.x() + dx, p.y() + dy});
            near += found;
        }
        return double(near) / double(ink.size());
    };
    // Takes the lower of both directions, so extra ink on either side lowers the score; e.g.
    // coverages of 90% and 60% score 0.6.
    return std::min(covered(a, b), covered(b, a));
}

}  // namespace slidevane::fixtures
