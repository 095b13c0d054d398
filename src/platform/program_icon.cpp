#include "platform/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace slidevane {

namespace {

// Drawn on a 64-unit square and scaled, so every size shows the same picture.
QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);

    // Two slides behind the front one.
    painter.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 2));
    painter.setBrush(QColor(0xc9, 0xd9, 0xec));
    painter.drawRoundedRect(QRectF(14, 8, 44, 32), 3, 3);
    painter.setBrush(QColor(0x8f, 0xb3, 0xdb));
    painter.drawRoundedRect(QRectF(9, 14, 44, 32), 3, 3);

    // The front slide: a landscape, as a saved image would show.
    const QRectF front(4, 20, 44, 32);
    painter.setBrush(QColor(0xff, 0xf7, 0xe0));
    painter.drawRoundedRect(front, 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf2, 0xa5, 0x1a));
    painter.drawEllipse(QPointF(16, 30), 4.5, 4.5);
    QPainterPath hills;
    hills.moveTo(6, 50);
    hills.lineTo(20, 36);
    hills.lineTo(28, 43);
    hills.lineTo(35, 34);
    hills.lineTo(46, 50);
    hills.closeSubpath();
    painter.setBrush(QColor(0x2e, 0x8b, 0x57));
    painter.drawPath(hills);

    // The vane on its pole, pointing right: slides going out as images.
    painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(54, 62), QPointF(54, 22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd6, 0x28, 0x28));
    QPainterPath arrow;
    arrow.moveTo(41, 18);
    arrow.lineTo(52, 18);
    arrow.lineTo(52, 12);
    arrow.lineTo(63, 22);
    arrow.lineTo(52, 32);
    arrow.lineTo(52, 26);
    arrow.lineTo(41, 26);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(drawIcon(size));
    return icon;
}

}  // namespace slidevane
