#include "platform/private_folder.h"

#include "common/paths.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

constexpr char kLockName[] = "/.lock";
// mkdtemp's random part.
constexpr qsizetype kRandomLength = 6;

int removeEntry(const char* path, const struct stat*, int kind, struct FTW*) {
    // A folder that cannot be read is still tried: it may be empty.
    if (kind == FTW_DP || kind == FTW_DNR)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;  // go on whatever could not be removed
}

// Takes the lock of a folder; -1 when another program holds it or it cannot be opened.
int takeLock(const QByteArray& folder, int flags) {
    const int fd =
        ::open((folder + kLockName).constData(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

PrivateFolder::PrivateFolder(const QString& temporaryRoot, const QString& prefix) {
    QByteArray name = PathBytes(temporaryRoot) + '/' + PathBytes(prefix) + "XXXXXX";
    // mkdtemp makes the folder 0700.
    if (::mkdtemp(name.data()) == nullptr) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    lock_ = takeLock(name, O_CREAT | O_EXCL);
    if (lock_ < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        RemoveTree(name);
        return;
    }
    path_ = PathFromBytes(name);
}

PrivateFolder::~PrivateFolder() {
    remove();
    if (lock_ >= 0) ::close(lock_);
}

void PrivateFolder::remove() {
    if (!path_.isEmpty()) RemoveTree(PathBytes(path_));
}

QString PrivateFolder::TemporaryRoot() {
    const QByteArray named = qgetenv("TMPDIR");
    return named.isEmpty() ? QStringLiteral("/tmp") : PathFromBytes(named);
}

QString PrivateFolder::TemporaryRootProblem() {
    const PrivateFolder probe(TemporaryRoot(), QStringLiteral("slidevane-probe-"));
    return probe.isValid() ? QString() : TemporaryRootUnusable(probe.errorString());
}

QString PrivateFolder::TemporaryRootUnusable(const QString& reason) {
    const QString root = TemporaryRoot();
    QString advice = TemporaryRootAdvice(false);
    advice.chop(1);  // the report's own full stop ends it
    return QStringLiteral("the temporary folder \"%1\"%2 cannot be used: %3. %4")
        .arg(DisplayPath(root),
             qEnvironmentVariableIsEmpty("TMPDIR") ? QString() : QStringLiteral(" (TMPDIR)"),
             reason, advice);
}

QString PrivateFolder::TemporaryRootAdvice(bool full) {
    return full ? QStringLiteral("Free some space there, or set TMPDIR to a folder with room.")
                : QStringLiteral("Set TMPDIR to a folder you can write in.");
}

void PrivateFolder::RemoveTree(const QByteArray& folder) {
    if (folder.isEmpty()) return;
    ::nftw(folder.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

int PrivateFolder::RemoveAbandoned(const QString& temporaryRoot, const QString& prefix) {
    const QByteArray root = PathBytes(temporaryRoot);
    const QByteArray start = PathBytes(prefix);
    DIR* dir = ::opendir(root.constData());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Only the random part may follow, so that "slidevane-" leaves "slidevane-office-..." of
        // another kind of folder alone.
        if (!name.startsWith(start) || name.size() != start.size() + kRandomLength) continue;
        const QByteArray folder = root + '/' + name;
        struct stat status {};
        if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::geteuid())
            continue;
        // A folder without a lock is not one of ours to judge; one whose lock is held is in use.
        const int lock = takeLock(folder, 0);
        if (lock < 0) continue;
        RemoveTree(folder);
        ::close(lock);
        ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace slidevane
