#include "platform/dialogs.h"

#include "common/failure.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace slidevane {

namespace {

// "Description|pattern|..." to Qt's "Description (pattern);;..." form.
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        entries << (description.contains(parts.at(i + 1))
                        ? description
                        : description + QStringLiteral(" (") + parts.at(i + 1) + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace

QString WidgetDialogs::openFiles(const OpenRequest& request) {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        QApplication::activeWindow(), request.title, request.fileName, qtFilter(request.filter));
    if (chosen.isEmpty()) return QString();
    QString result;
    if (chosen.size() == 1) {
        result = chosen.first();
    } else {
        result = QFileInfo(chosen.first()).absolutePath();
        for (const QString& path : chosen) result += QChar(0) + QFileInfo(path).fileName();
    }
    if (result.size() >= request.bufferSize) throw Failure(fail::FileDialogBufferTooSmall);
    return result;
}

QString WidgetDialogs::pickFolder(const QString& title, const QString& initialFolder) {
    const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
}

}  // namespace slidevane
