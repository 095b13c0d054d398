/*
 * Reads a file whole through QFile, or creates a new one through POSIX calls on a raw byte path.
 */
#include "support/raw_files.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace slidevane::testing {

QByteArray ContentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteRaw(const QByteArray& path, const QByteArray& content) {
    // O_EXCL makes open fail when anything already exists at the path, so nothing is overwritten.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A single write must take every byte; a short write counts as failure, and close still runs.
    const bool written = ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && written;
}

}  // namespace slidevane::testing
