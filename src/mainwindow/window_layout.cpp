/*
 * Places each registered control at its designed rectangle plus a share of how far the window has
 * grown past its designed size. add records a control and puts it at its designed place at once.
 * apply recomputes every control's geometry for a new window size.
 */
#include "mainwindow/window_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace slidevane {

void WindowLayout::add(QWidget* widget, QRect place, Growth growth) {
    controls_.push_back({widget, place, growth});
    widget->setGeometry(place);
}

void WindowLayout::apply(QSize size) const {
    // A window smaller than designed counts as no growth, so the controls keep their designed
    // places.
    const int dx = std::max(0, size.width() - designed_.width());
    const int dy = std::max(0, size.height() - designed_.height());
    // Edges, not sizes, are shared out, so that neighbours that split the growth still meet.
    const auto share = [](int grown, double part) {
        return static_cast<int>(std::floor(grown * part));
    };
    for (const Control& c : controls_) {
        const int left = c.place.x() + share(dx, c.growth.x);
        const int top = c.place.y() + share(dy, c.growth.y);
        // Example with dx 101: a left control with width share 0.5 gets its right edge +50; a
        // right neighbour with x share 0.5 and width share 0.5 gets left +50 and right +101, so
        // the two still meet.
        const int right = c.place.x() + c.place.width() + share(dx, c.growth.x + c.growth.width);
        const int bottom = c.place.y() + c.place.height() + share(dy, c.growth.y + c.growth.height);
        c.widget->setGeometry(left, top, right - left, bottom - top);
    }
}

}  // namespace slidevane
