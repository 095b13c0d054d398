/*
 * Turns the prompts of an unattended job into lines on standard error. Messages are written at
 * once and answered as accepted, dialogs are closed, and input is cancelled. Failure reports are
 * counted and, unless verbose, held back so that each file shows only its first, followed by a
 * count of the rest. setCurrentFile and the destructor both call finishFile, so anything held back
 * is written before the next file's lines or when the prompts end. Every line passes through
 * write, which prefixes it with the file or the program's name.
 */
#include "commandline/console_prompts.h"

#include "common/paths.h"

#include <QDialog>
#include <QRegularExpression>

namespace slidevane {

Prompts::Answer ConsolePrompts::message(const QString& text, Buttons buttons, Icon,
                                        const QString&) {
    // Writes any held-back report first, so this file's lines keep the order in which they arose.
    finishFile();
    write(text);
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

std::optional<QString> ConsolePrompts::input(const QString&, const QString&, const QString&) {
    // No one to answer: as Cancel.
    return std::nullopt;
}

void ConsolePrompts::showModal(QDialog& dialog) {
    dialog.close();
}

void ConsolePrompts::failureReport(const QString& description, const QString& tag, int line) {
    // Counted even when held back or folded into the count, so reports() covers every report
    // received.
    ++reports_;
    const QString text = oneLine(description) + QStringLiteral(" (") + tag +
                         QStringLiteral("at line ") + QString::number(line) + QLatin1Char(')');
    // A report outside a file (a folder the walk cannot read, say) stands for itself.
    if (verbose_ || currentFile_.isEmpty()) {
        write(text);
    } else if (firstReport_.isEmpty()) {
        firstReport_ = text;
    } else {
        ++laterReports_;
    }
}

void ConsolePrompts::finishFile() {
    if (firstReport_.isEmpty()) return;
    QString text = firstReport_;
    if (laterReports_ > 0) {
        text += QStringLiteral(" [%1 more %2; --verbose shows them]")
                    .arg(laterReports_)
                    .arg(laterReports_ == 1 ? QStringLiteral("report") : QStringLiteral("reports"));
    }
    firstReport_.clear();
    laterReports_ = 0;
    write(text);
}

QString ConsolePrompts::oneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

void ConsolePrompts::write(const QString& text) {
    const QString from =
        currentFile_.isEmpty() ? QStringLiteral("slidevane") : DisplayPath(currentFile_);
    const QString line = from + QStringLiteral(": ") + oneLine(text);
    // Only lines written under a file are recorded for takeFileLines; lines prefixed with the
    // program's name are not.
    if (!currentFile_.isEmpty()) fileLines_ << line;
    writeLine_(line);
}

}  // namespace slidevane
