/*
 * Builds a FileVersion from a file's stat data: its size, and its change time in seconds and
 * nanoseconds. Of follows links with stat. OfOwnFile uses lstat and accepts only a regular file,
 * so a link gives none.
 */
#include "export/file_version.h"

#include "common/paths.h"

#include <sys/stat.h>

namespace slidevane {

namespace {

FileVersion versionOf(const struct stat& status) {
    return {static_cast<qint64>(status.st_size), static_cast<qint64>(status.st_mtim.tv_sec),
            static_cast<qint64>(status.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileVersion> FileVersion::Of(const QString& path) {
    struct stat status {};
    if (::stat(PathBytes(path).constData(), &status) != 0) return std::nullopt;
    return versionOf(status);
}

std::optional<FileVersion> FileVersion::OfOwnFile(const QString& path) {
    struct stat status {};
    if (::lstat(PathBytes(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return versionOf(status);
}

}  // namespace slidevane
