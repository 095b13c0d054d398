/*
 * Wraps FileSystem calls in SkipSilently so that existence checks and deletions report through
 * their return value instead of a Failure; the desktop path comes from Qt's standard locations.
 */
#include "platform/file_helpers.h"

#include "common/failure.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"

#include <QStandardPaths>

namespace slidevane {

std::optional<bool> FolderExists(FileSystem& fs, const QString& path) {
    std::optional<bool> result;
    // result gets a value only if attributes returns.
    SkipSilently([&] { result = (fs.attributes(path) & attr::Directory) != 0; });
    return result;
}

bool PathExists(FileSystem& fs, const QString& path) {
    // lastModified follows links, so a dangling link counts as absent.
    return SkipSilently([&] { fs.lastModified(path); });
}

void DeleteFileForced(FileSystem& fs, const QString& path) {
    fs.removeFileForced(path);
}

void DeleteFileQuietly(FileSystem& fs, EventLoop& events, const QString& path) {
    events.yield();
    // Plain removal comes first; forced removal is tried only when it fails.
    if (!SkipSilently([&] { fs.removeFile(path); }))
        SkipSilently([&] { DeleteFileForced(fs, path); });
}

QString DesktopFolderPath() {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (location.isEmpty()) throw Failure(fail::InvalidProcedureCall);
    return location + QLatin1Char('/');
}

}  // namespace slidevane
