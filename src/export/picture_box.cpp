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
    if (autoRedraw_) {
        surface_ = QImage();
        blank_ = true;
    }
    update();
}

void PictureBox::setAutoRedraw(bool on) {
    if (on == autoRedraw_) return;
    surface_ = QImage();
    blank_ = on;
    autoRedraw_ = on;
}

void PictureBox::setBackgroundColour(const QColor& colour) {
    background_ = colour;
    update();
}

void PictureBox::clear() {
    if (autoRedraw_) {
        surface_ = QImage();
        blank_ = true;
    }
    update();
}

void PictureBox::resizeInTwips(qint64 widthTwips, qint64 heightTwips) {
    resizeInPixels(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

void PictureBox::resizeInPixels(int width, int height) {
    if (width < 0 || height < 0) throw Failure(fail::InvalidPropertyValue);
    const QSize newSize(width, height);
    if (autoRedraw_ && !blank_ && surface_.size() != newSize) {
        QImage grown = composedBackground(newSize);
        if (!surface_.isNull() && !grown.isNull()) {
            QPainter painter(&grown);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, surface_);
        }
        surface_ = std::move(grown);
    }
    resize(newSize);
}

void PictureBox::paintPicture(const QImage& picture, int x, int y, int width, int height) {
    if (picture.isNull()) throw Failure(fail::ObjectNotSet);
    if (autoRedraw_) {
        materialize();
        if (!surface_.isNull()) {
            QPainter painter(&surface_);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            const QRect target(toPixels(x), toPixels(y), toPixels(width), toPixels(height));
            if (target.size() == picture.size())
                painter.drawImage(target.topLeft(), picture);
            else
                painter.drawImage(target, picture);
        }
    }
    update();
}

QImage PictureBox::image() const {
    return autoRedraw_ && !blank_ ? surface_ : composedBackground(size());
}

void PictureBox::materialize() {
    if (!blank_) return;
    surface_ = composedBackground(size());
    blank_ = false;
}

// Draws only what is exposed, without composing the whole surface: a canvas can be large.
void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (autoRedraw_ && !blank_) {
        painter.drawImage(event->rect(), surface_, event->rect());
        return;
    }
    painter.fillRect(event->rect(), background_);
    if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
}

QImage PictureBox::composedBackground(QSize size) const {
    if (size.isEmpty()) return QImage();
    // An opaque picture that fills the box is the whole surface; no need to draw it.
    if (picture_.size() == size && !picture_.hasAlphaChannel())
        return picture_.convertToFormat(QImage::Format_RGB32);
    QImage surface(size, QImage::Format_RGB32);
    if (surface.isNull()) throw Failure(fail::OutOfMemory);
    surface.fill(background_);
    if (!picture_.isNull()) {
        QPainter painter(&surface);
        painter.drawImage(0, 0, picture_);
    }
    return surface;
}

int PictureBox::toPixels(int scaleUnits) const {
    return scaleMode_ == ScaleMode::Pixels ? scaleUnits : TwipsToPixels(scaleUnits);
}

}  // namespace slidevane
