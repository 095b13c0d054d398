#include "commandline/console_prompts.h"

#include <QDialog>
#include <QRegularExpression>

namespace slidevane {

Prompts::Answer ConsolePrompts::message(const QString& text, Buttons buttons, Icon,
                                        const QString&) {
    write(text);
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

QString ConsolePrompts::input(const QString&, const QString&, const QString&) {
    return QString();
}

void ConsolePrompts::showModal(QDialog& dialog) {
    dialog.close();
}

void ConsolePrompts::failureReport(const QString& description, const QString& tag, int line) {
    ++reports_;
    write(oneLine(description) + QStringLiteral(" (") + tag + QStringLiteral("at line ") +
          QString::number(line) + QLatin1Char(')'));
}

QString ConsolePrompts::oneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

void ConsolePrompts::write(const QString& text) {
    const QString from = currentFile_.isEmpty() ? QStringLiteral("slidevane") : currentFile_;
    writeLine_(from + QStringLiteral(": ") + oneLine(text));
}

}  // namespace slidevane
