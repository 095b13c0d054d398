/*
 * Walks every subfolder with QDirIterator and returns the files' paths relative to the folder,
 * sorted so that lists compare directly.
 */
#include "support/files_below.h"

#include <QDir>
#include <QDirIterator>

namespace slidevane::testing {

QStringList FilesBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

}  // namespace slidevane::testing
