#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace slidevane {

// How the window's controls follow its size: each keeps its designed place at the designed
// size, and takes a share of what the window grew by, in its position and in its size.
class WindowLayout {
  public:
    // Shares of the growth, 0 to 1: `x` and `y` move the control, `width` and `height` grow it.
    struct Growth {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
    };

    explicit WindowLayout(QSize designed) : designed_(designed) {}

    // `widget` is at `place` at the designed size.
    void add(QWidget* widget, QRect place, Growth growth);
    // Places every control for a window of `size` (never below the designed size).
    void apply(QSize size) const;

  private:
    struct Control {
        QWidget* widget;
        QRect place;
        Growth growth;
    };

    QSize designed_;
    std::vector<Control> controls_;
};

}  // namespace slidevane
