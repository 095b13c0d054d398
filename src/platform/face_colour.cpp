#include "platform/face_colour.h"

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace slidevane {

namespace {

void giveFaceColour(QWidget& widget, const QColor& face) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, face);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

bool takesFaceColour(const QWidget& control) {
    return qobject_cast<const QRadioButton*>(&control) ||
           qobject_cast<const QCheckBox*>(&control) || qobject_cast<const QGroupBox*>(&control) ||
           qobject_cast<const QLabel*>(&control);
}

// Frames and plain container widgets hold controls of the window; anything else is one
// control whose inner widgets are its own business.
bool holdsControls(const QWidget& widget) {
    return qobject_cast<const QGroupBox*>(&widget) ||
           widget.metaObject() == &QWidget::staticMetaObject;
}

void recolourControls(QWidget& parent, const QColor& face) {
    for (QWidget* control : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow()) continue;  // dialogs owned by the window are windows of their own
        if (takesFaceColour(*control)) giveFaceColour(*control, face);
        if (holdsControls(*control)) recolourControls(*control, face);
    }
}

}  // namespace

QColor FaceColour() {
    return QGuiApplication::palette().color(QPalette::Button);
}

void ApplyFaceColour(QWidget& window) {
    const QColor face = FaceColour();
    giveFaceColour(window, face);
    recolourControls(window, face);
}

}  // namespace slidevane
