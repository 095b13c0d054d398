#pragma once

#include <QString>
#include <QStringList>

namespace slidevane {

// The file-open dialog and the folder picker.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    struct OpenRequest {
        QString fileName;       // the name the dialog starts with
        QString initialFolder;  // where the dialog opens; the home folder when missing
        qint32 flags = 0;
        QString title;
        QString filter;  // "Description|pattern|..."
        int bufferSize = 30000;
    };
    // The chosen file: one path, or the folder and the names separated by NUL characters; the
    // empty text when the user cancelled. Failure 20476 when the choice does not fit the buffer.
    virtual QString openFiles(const OpenRequest& request) = 0;

    // The chosen folder, or the empty text when the user cancelled. The dialog opens at
    // `initialFolder` when that exists.
    virtual QString pickFolder(const QString& title, const QString& initialFolder) = 0;
};

}  // namespace slidevane

namespace slidevane {

// Qt's file dialog and directory dialog.
class WidgetDialogs : public Dialogs {
  public:
    // Flags of the open request that the dialog reads.
    static constexpr qint32 kAllowMultiSelect = 0x200;

    QString openFiles(const OpenRequest& request) override;
    QString pickFolder(const QString& title, const QString& initialFolder) override;

    // The chosen paths in the shape the callers read: one path, or the folder followed by the
    // names, NUL-separated; "" when nothing was chosen. Failure 20476 when that text with its
    // terminating NUL characters does not fit `bufferSize` characters.
    static QString OpenResult(const QStringList& chosen, int bufferSize);
};

}  // namespace slidevane
