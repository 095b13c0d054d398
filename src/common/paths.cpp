#include "common/paths.h"

#include "common/failure.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"

#include <QStandardPaths>

namespace slidevane {

namespace {
const QChar kSeparator = QLatin1Char('/');
const QString kDoubleSeparator = QStringLiteral("//");
}  // namespace

QString FileNameFromPath(const QString& path) {
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

std::optional<bool> FolderExists(FileSystem& fs, const QString& path) {
    std::optional<bool> result;
    skipSilently([&] { result = (fs.attributes(path) & attr::Directory) != 0; });
    return result;
}

bool PathExists(FileSystem& fs, const QString& path) {
    return skipSilently([&] { fs.lastModified(path); });
}

QString NormalizePath(const QString& path) {
    // QString::replace scans left to right and does not rescan what it replaced, so three
    // separators become two, as the rule wants.
    if (!path.startsWith(kSeparator)) return QString(path).replace(kDoubleSeparator, kSeparator);
    qsizetype p = 0;
    while (p < path.size() && path.at(p) == kSeparator) ++p;
    // On POSIX "//" has no meaning of its own, so a leading run becomes exactly one separator.
    return kSeparator + path.mid(p).replace(kDoubleSeparator, kSeparator);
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
    return raw.left(zero) + kSeparator;
}

}  // namespace slidevane
