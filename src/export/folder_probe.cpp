#include "export/folder_probe.h"

#include "common/paths.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace slidevane {

namespace {

// Names tried before giving up: only a folder full of our own leftovers could use them all.
constexpr int kNameAttempts = 100;

}  // namespace

int FolderWriteError(const QString& folder, qint64 room) {
    const QByteArray prefix = PathBytes(FolderPrefix(folder.isEmpty() ? "." : folder));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = prefix + ".slidevane-probe-" +
                                QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // O_EXCL and O_NOFOLLOW: nothing of that name, whatever it is, is opened or removed.
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        int error = room > 0 ? ::posix_fallocate(fd, 0, room) : 0;
        // A file system that cannot set room aside says so only when it is written.
        if (error == EOPNOTSUPP || error == EINVAL) error = 0;
        ::close(fd);
        ::unlink(name.constData());
        return error;
    }
    return EEXIST;
}

QString OutputFolderRefusal(const QString& folder) {
    const int error = FolderWriteError(folder);
    if (error == 0) return QString();
    return QStringLiteral(
               "No image can be saved in the folder \"%1\": %2. Please select another "
               "folder.")
        .arg(DisplayPath(WithoutTrailingSeparators(FolderPrefix(folder))),
             QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace slidevane
