#pragma once

#include "common/units.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace slidevane {

// A picture box: a widget that shows a picture over its background colour.
//
// - The picture (setPicture) is drawn at the box's top-left corner. With auto-size on, the box
//   takes the picture's pixel size.
// - image() is what the box shows, at its size: the background (the system window colour, the
//   application palette's Base colour) with the picture over it. It is composed when asked for,
//   so a box that is only resized, as the join's canvas is, holds no image of its size.
//
// The box has no frame: its drawing area is its whole size. The size is set through
// setPicture (auto-size) and resizeInTwips, not through QWidget::resize.
class PictureBox : public QWidget {
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setAutoSize(bool on) { autoSize_ = on; }

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    QColor backgroundColour() const { return background_; }

    // Changes the size, never the position; window units are twips. Throws Failure 380 for a
    // negative size.
    void resizeInTwips(qint64 widthTwips, qint64 heightTwips);
    // The same in pixels, for callers that already have them.
    void resizeInPixels(int width, int height);

    // The picture over the background, at the box's size. Throws Failure 7 when it cannot be
    // allocated.
    QImage image() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool autoSize_ = false;
    QColor background_;
    QImage picture_;
};

}  // namespace slidevane
