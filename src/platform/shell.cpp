/*
 * Hands a folder's file URL to the desktop's default handler; any failure goes unreported.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace slidevane {

void DesktopShell::openFolder(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace slidevane
