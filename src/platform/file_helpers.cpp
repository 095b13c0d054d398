#include "platform/file_helpers.h"

#include "common/failure.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"

#include <QStandardPaths>

namespace slidevane {

std::optional<bool> FolderExists(FileSystem& fs, const QString& path) {
    std::optional<bool> result;
    skipSilently([&] { result = (fs.attributes(path) & attr::Directory) != 0; });
    return result;
}

bool PathExists(FileSystem& fs, const QString& path) {
    return skipSilently([&] { fs.lastModified(path); });
}

void DeleteFileForced(FileSystem& fs, const QString& path) {
    fs.removeFileForced(path);
}

void DeleteFileQuietly(FileSystem& fs, EventLoop& events, const QString& path) {
    events.yield();
    if (!skipSilently([&] { fs.removeFile(path); }))
        skipSilently([&] { DeleteFileForced(fs, path); });
}

QString SpecialFolderPath(qint32 folder) {
    if (folder != kDesktopFolder) return QString();
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (location.isEmpty()) return QString();
    QString buffer = location + QChar(0);
    if (buffer.size() < 512) buffer += QString(512 - buffer.size(), QLatin1Char(' '));
    return buffer;
}

QString DesktopFolderPath(QString& raw) {
    raw = SpecialFolderPath(kDesktopFolder);
    const qsizetype zero = raw.lastIndexOf(QChar(0));
    if (zero < 0) throw Failure(fail::InvalidProcedureCall);
    return raw.left(zero) + QLatin1Char('/');
}

}  // namespace slidevane
