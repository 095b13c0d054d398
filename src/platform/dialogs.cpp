#include "platform/dialogs.h"

#include "common/failure.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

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

// The names typed in the dialog's name box as several quoted names ("a.pptx" "b.pptx"), made
// absolute in `folder`; none when the box holds one name or none.
QStringList typedNames(const QFileDialog& dialog) {
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit || !edit->text().contains(QLatin1Char('"'))) return {};
    const QStringList tokens = edit->text().split(QLatin1Char('"'));
    QStringList names;
    for (qsizetype i = 1; i < tokens.size(); i += 2)
        if (!tokens.at(i).isEmpty()) names << dialog.directory().absoluteFilePath(tokens.at(i));
    return names;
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
    // A typed name of a file that is not there is taken as typed, as the file list expects; Qt's
    // mode for several files refuses such names, so several are allowed in the views instead.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.flags & kAllowMultiSelect) {
        // The dialog's list and detail views, by the names Qt gives them (not its side bar).
        for (const char* name : {"listView", "treeView"})
            if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name)))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    dialog.setNameFilter(qtFilter(request.filter));
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // Where the user last chose files; a folder since removed opens the home folder.
    dialog.setDirectory(QFileInfo(request.initialFolder).isDir() ? request.initialFolder
                                                                 : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted) return QString();
    // Of several typed names Qt keeps only those of files it lists; all of them are wanted.
    const QStringList typed = typedNames(dialog);
    return OpenResult(typed.size() > 1 ? typed : dialog.selectedFiles(), request.bufferSize);
}

QString WidgetDialogs::pickFolder(const QString& title, const QString& initialFolder) {
    // A remembered folder that no longer exists opens the dialog at its default place.
    const QString start =
        !initialFolder.isEmpty() && QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start,
                                             QFileDialog::ShowDirsOnly);
}

}  // namespace slidevane
