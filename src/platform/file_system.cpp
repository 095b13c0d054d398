#include "platform/file_system.h"

#include "common/failure.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace slidevane {

namespace {

[[noreturn]] void raiseErrno(const QString& path, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            throw Failure(fail::PermissionDenied);
        case ENOENT: {
            // A missing file in an existing folder is "file not found"; otherwise the path is.
            const QFileInfo parent(QFileInfo(path).absolutePath());
            throw Failure(parent.isDir() ? fail::FileNotFound : fail::PathNotFound);
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            throw Failure(fail::PathNotFound);
        default:
            throw Failure(fail::PathFileAccessError);
    }
}

QByteArray native(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0))) throw Failure(fail::FileNotFound);
    return QFile::encodeName(path);
}

QString lastSegment(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

int LocalFileSystem::attributes(const QString& path) {
    const QByteArray name = native(path);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0) raiseErrno(path, errno);
    struct stat target = link;
    const bool isLink = S_ISLNK(link.st_mode);
    if (isLink && ::stat(name.constData(), &target) != 0) target = link;  // a dangling link

    int bits = 0;
    const bool dotName = lastSegment(path).startsWith(QLatin1Char('.'));
    if (::access(name.constData(), W_OK) != 0 && errno != ENOENT) bits |= attr::ReadOnly;
    if (dotName) bits |= attr::Hidden;
    if (S_ISDIR(target.st_mode)) {
        bits |= attr::Directory;
        if (dotName) bits |= attr::System;
    } else if (S_ISREG(target.st_mode)) {
        bits |= attr::Archive;
    }
    if (isLink) bits |= attr::ReparsePoint;
    return bits;
}

QDateTime LocalFileSystem::lastModified(const QString& path) {
    const QByteArray name = native(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) raiseErrno(path, errno);
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

void LocalFileSystem::removeFile(const QString& path) {
    const int bits = attributes(path);
    if (bits & attr::Directory) throw Failure(fail::FileNotFound);
    if (bits & attr::ReadOnly) throw Failure(fail::PathFileAccessError);
    removeFileForced(path);
}

void LocalFileSystem::removeFileForced(const QString& path) {
    const QByteArray name = native(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) raiseErrno(path, errno);
    if (S_ISDIR(info.st_mode)) throw Failure(fail::FileNotFound);
    if (::unlink(name.constData()) != 0) raiseErrno(path, errno);
}

}  // namespace slidevane
