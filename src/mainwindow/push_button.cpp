/*
 * Paints a push button with the style's frame but its own caption, centred and word-wrapped, so
 * that a long caption fits on several lines.
 */
#include "mainwindow/push_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace slidevane {

void PushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Cleared so the style draws the button without text; the caption is drawn afterwards.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
}

}  // namespace slidevane
