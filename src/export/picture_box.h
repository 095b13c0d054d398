#pragma once

#include "common/units.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace slidevane {

// A picture box: a widget that shows a picture and keeps what is drawn on it.
//
// - The picture (setPicture) is the box's background picture, drawn at its top-left corner.
//   With auto-size on, the box takes the picture's pixel size.
// - With automatic redraw on, the box keeps a drawn surface: clearing resets it to the
//   background colour (with the picture), painting goes into it, resizing keeps its content
//   at the top left and fills new area with the background colour. A cleared surface takes
//   no memory until something is painted, so a box cleared, resized and then painted
//   allocates its surface once, at its final size. With automatic redraw off the box keeps
//   no surface of its own and painting is not kept; an off-screen box thus holds no large
//   image between uses.
// - image() is the drawn surface at the box's size.
//
// The box has no frame: its drawing area is its whole size. The size is set through
// setPicture (auto-size) and resizeInTwips, not through QWidget::resize.
class PictureBox : public QWidget {
  public:
    enum class ScaleMode { Twips = 1, Pixels = 3 };

    explicit PictureBox(QWidget* parent = nullptr);

    void setAutoSize(bool on) { autoSize_ = on; }
    bool autoSize() const { return autoSize_; }

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    // Units of paintPicture's position and size.
    void setScaleMode(ScaleMode mode) { scaleMode_ = mode; }
    ScaleMode scaleMode() const { return scaleMode_; }

    void setAutoRedraw(bool on);
    bool autoRedraw() const { return autoRedraw_; }

    // Defaults to the system window colour (the application palette's Base colour).
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return background_; }

    void clear();

    // Changes the size, never the position; window units are twips. Throws Failure 7 when
    // a drawn surface cannot be allocated.
    void resizeInTwips(qint64 widthTwips, qint64 heightTwips);
    // The same in pixels, for callers that already have them.
    void resizeInPixels(int width, int height);

    // A plain copy of the picture, scaled to the given size, at the given position (scale
    // units). Kept only with automatic redraw on. Throws Failure 91 for a null picture and
    // Failure 7 when the surface cannot be allocated.
    void paintPicture(const QImage& picture, int x, int y, int width, int height);

    // The drawn surface: the picture over the background, and with automatic redraw on
    // everything painted since the last clear.
    QImage image() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage composedBackground(QSize size) const;
    void materialize();
    int toPixels(int scaleUnits) const;

    bool autoSize_ = false;
    bool autoRedraw_ = false;
    ScaleMode scaleMode_ = ScaleMode::Twips;
    QColor background_;
    QImage picture_;
    QImage surface_;      // kept only with automatic redraw on
    bool blank_ = false;  // the surface is only background and picture, not yet allocated
};

}  // namespace slidevane
