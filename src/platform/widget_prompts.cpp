/*
 * Shows the program's prompts as modal Qt boxes whose parent is the active window: a message with
 * Ok or Yes/No, a notice with a detail line, a one-line text input, and any given dialog. Each
 * text passes through displayText so that carriage returns become line breaks. An empty title
 * falls back to the application's display name.
 */
#include "platform/widget_prompts.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace slidevane {

namespace {
// An empty title gives way to the application's display name, so a caller may pass QString() and
// still get a captioned box.
QString titleOrApplicationTitle(const QString& title) {
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}
}  // namespace

QString WidgetPrompts::displayText(const QString& text) {
    QString shown = text;
    // CR LF goes first. Replacing lone CRs first would turn "a\r\nb" into "a\n\nb", two breaks
    // where one was meant.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

Prompts::Answer WidgetPrompts::message(const QString& text, Buttons buttons, Icon icon,
                                       const QString& title) {
    QMessageBox box(
        icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
        titleOrApplicationTitle(title), displayText(text),
        buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
        QApplication::activeWindow());
    // Plain text, so markup-like characters in a file name or report show as typed rather than
    // being read as rich text.
    box.setTextFormat(Qt::PlainText);
    const int chosen = box.exec();
    // With only Ok, the box's return value is not consulted, so a box closed without a click still
    // counts as Ok.
    if (buttons == Buttons::Ok) return Answer::Ok;
    return chosen == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void WidgetPrompts::notice(const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::NoIcon, titleOrApplicationTitle(QString()), displayText(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(displayText(detail));
    box.exec();
}

std::optional<QString> WidgetPrompts::input(const QString& prompt, const QString& title,
                                            const QString& defaultText) {
    bool accepted = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), titleOrApplicationTitle(title),
                              displayText(prompt), QLineEdit::Normal, defaultText, &accepted);
    // A cancelled or closed dialog gives no value, which callers can tell apart from an accepted
    // empty text.
    if (!accepted) return std::nullopt;
    return answer;
}

void WidgetPrompts::showModal(QDialog& dialog) {
    dialog.exec();
}

}  // namespace slidevane
