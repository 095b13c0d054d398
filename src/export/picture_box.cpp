#include "export/picture_box.h"

#include "common/failure.h"
#include "common/units.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace slidevane {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent), background_(QGuiApplication::palette().color(QPalette::Base)) {}

void PictureBox::setPicture(const QImage& picture) {
    picture_ = picture;
    if (autoSize_) resizeInPixels(picture.width(), picture.height());
    update();
}

void PictureBox::resizeInTwips(qint64 widthTwips, qint64 heightTwips) {
    resizeInPixels(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

void PictureBox::resizeInPixels(int width, int height) {
    if (width < 0 || height < 0) throw Failure(fail::InvalidPropertyValue);
    resize(width, height);
}

QImage PictureBox::image() const {
    const QSize size = this->size();
    if (size.isEmpty()) return QImage();
    // An opaque picture that fills the box is the whole image; no need to draw it.
    if (picture_.size() == size && !picture_.hasAlphaChannel())
        return picture_.convertToFormat(QImage::Format_RGB32);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) throw Failure(fail::OutOfMemory);
    image.fill(background_);
    if (!picture_.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, picture_);
    }
    return image;
}

// Draws only what is exposed, without composing the whole image: a canvas can be large.
void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), background_);
    if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
}

}  // namespace slidevane
