#include "platform/dialogs.h"

#include "common/failure.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace slidevane {

namespace {

// "Description|pattern;pattern|..." to Qt's "Description (pattern pattern);;..." form.
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString patterns =
            QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << (description.contains(patterns)
                        ? description
                        : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace

QString WidgetDialogs::OpenResult(const QStringList& chosen, int bufferSize) {
    if (chosen.isEmpty()) return QString();
    QString result;
    qsizetype terminators = 1;
    if (chosen.size() == 1) {
        result = chosen.first();
    } else {
        // Names relative to the first file's folder, so a typed name from elsewhere still joins
        // to its right path.
        const QDir folder = QFileInfo(chosen.first()).absoluteDir();
        result = folder.absolutePath();
        for (const QString& path : chosen) result += QChar(0) + folder.relativeFilePath(path);
        terminators = 2;
    }
    if (result.size() + terminators > bufferSize) throw Failure(fail::FileDialogBufferTooSmall);
    return result;
}

QString WidgetDialogs::openFiles(const OpenRequest& request) {
    // No option forces Qt's own dialog: the platform theme gives the desktop's (portal, GTK).
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((request.flags & kAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                           : QFileDialog::AnyFile);
    dialog.setNameFilter(qtFilter(request.filter));
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // Where the user last chose files; a folder since removed opens the home folder.
    dialog.setDirectory(QFileInfo(request.initialFolder).isDir() ? request.initialFolder
                                                                 : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted) return QString();
    return OpenResult(dialog.selectedFiles(), request.bufferSize);
}

QString WidgetDialogs::pickFolder(const QString& title, const QString& initialFolder) {
    // A remembered folder that no longer exists opens the dialog at its default place.
    const QString start =
        !initialFolder.isEmpty() && QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start,
                                             QFileDialog::ShowDirsOnly);
}

}  // namespace slidevane
