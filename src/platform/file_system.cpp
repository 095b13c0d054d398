/*
 * Implements the local file system on POSIX calls, turning each failing errno into a Failure code
 * through raiseErrno so that callers see one set of codes. Paths pass through native or PathBytes
 * before any system call. Listings go through readFolder, which reads a folder once and hands each
 * name with its kind to a callback that filters it; the kept names are then sorted with
 * SortNamesIgnoringCase. Wildcard filtering folds the pattern once per listing in FoldedPattern
 * and runs matchFolded on each name. Attribute words combine lstat and stat, so a link is reported
 * both as a link and as what it leads to.
 */
#include "platform/file_system.h"

#include "common/failure.h"
#include "common/paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>

namespace slidevane {

namespace {

// Maps an errno to a Failure and always throws. Example for ENOENT on /a/b/c: if /a/b is a folder
// the result is FileNotFound; if /a/b is missing too, it is PathNotFound.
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

// An empty path, or one with an embedded NUL that a C string would cut short, fails here as
// FileNotFound before any system call is made.
QByteArray native(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0))) throw Failure(fail::FileNotFound);
    return PathBytes(path);
}

// Matches a case-folded name against a case-folded pattern; "*" backtracks to its last use.
bool matchFolded(QStringView name, QStringView pattern) {
    // i walks the name and j the pattern; star remembers the last '*' seen and mark the name
    // position it was tried at. Trace "ab.c" against "*.c": the '*' is taken with mark 0, '.'
    // fails on 'a' and then on 'b', moving mark on by one each time, then ".c" matches the rest
    // and both strings end together.
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (i < name.size()) {
        if (j < pattern.size() && (pattern[j] == QLatin1Char('?') || pattern[j] == name[i])) {
            ++i;
            ++j;
        } else if (j < pattern.size() && pattern[j] == QLatin1Char('*')) {
            star = j++;
            mark = i;
        } else if (star >= 0) {
            // A mismatch after a '*': the star swallows one more name character and the pattern is
            // retried just after it.
            j = star + 1;
            i = ++mark;
        } else {
            // With no star to fall back on, the name cannot match.
            return false;
        }
    }
    while (j < pattern.size() && pattern[j] == QLatin1Char('*')) ++j;
    // Stars left at the pattern's end match nothing, so "ab" matches "ab*"; any other unused
    // pattern character means no match.
    return j == pattern.size();
}

// Closes a directory stream whichever way the listing ends.
struct DirCloser {
    // Held by unique_ptr so that the stream is closed even when raiseErrno throws in the middle of
    // a listing.
    void operator()(DIR* dir) const { ::closedir(dir); }
};

enum class EntryKind { Folder, File, Other };

// Reads the names of `folder` with their kind; links count as what they point to, and a link
// that points nowhere is neither folder nor file.
template <class Take>
void readFolder(const QString& folder, Take&& take) {
    // Unlike native, a bad folder path gives PathNotFound, the same code a missing folder gets.
    if (folder.isEmpty() || folder.contains(QChar(0))) throw Failure(fail::PathNotFound);
    const QByteArray name = PathBytes(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(name.constData()));
    if (!dir) {
        // A folder that is not there is a path that is not found, whatever its parent.
        if (errno == ENOENT) throw Failure(fail::PathNotFound);
        raiseErrno(folder, errno);
    }
    // The stream's descriptor lets fstatat look each name up relative to the folder without
    // building a full path.
    const int fd = ::dirfd(dir.get());
    // readdir returns null both at the end and on an error, and only errno tells them apart, so
    // errno is cleared before the first call and again after each callback, which may change it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* raw = entry->d_name;
        // Skips the "." and ".." entries, compared on the raw bytes.
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) continue;
        EntryKind kind = entry->d_type == DT_DIR   ? EntryKind::Folder
                         : entry->d_type == DT_REG ? EntryKind::File
                                                   : EntryKind::Other;
        // Some file systems report no type, and links need the type of their target; fstatat with
        // flags 0 follows the link. If it fails, as for a link that points nowhere, the kind stays
        // Other.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            if (::fstatat(fd, raw, &info, 0) == 0)
                kind = S_ISDIR(info.st_mode)   ? EntryKind::Folder
                       : S_ISREG(info.st_mode) ? EntryKind::File
                                               : EntryKind::Other;
        }
        take(raw, kind);
        errno = 0;
    }
    // A nonzero errno here means readdir stopped on an error rather than at the end of the folder.
    if (errno != 0) raiseErrno(folder, errno);
}

// Trailing separators are dropped first, so "/x/.cfg/" yields ".cfg".
QString lastSegment(const QString& path) {
    return FileNameFromPath(WithoutTrailingSeparators(path));
}

}  // namespace

// Example: a writable link named .cache that leads to a folder gives Hidden 2 + System 4 +
// Directory 16 + ReparsePoint 1024 = 1046.
int LocalFileSystem::attributes(const QString& path) {
    const QByteArray name = native(path);
    struct stat link {};
    // lstat comes first so that a link pointing nowhere still counts as present.
    if (::lstat(name.constData(), &link) != 0) raiseErrno(path, errno);
    struct stat target = link;
    const bool isLink = S_ISLNK(link.st_mode);
    // A dangling link keeps its own lstat data, so it is neither folder nor regular file and gets
    // no Directory or Archive bit.
    if (isLink && ::stat(name.constData(), &target) != 0) target = link;  // a dangling link

    int bits = 0;
    const bool dotName = lastSegment(path).startsWith(QLatin1Char('.'));
    // Any failure of the write check other than a missing target marks the entry read-only; a
    // dangling link reports ENOENT and so is not marked.
    if (::access(name.constData(), W_OK) != 0 && errno != ENOENT) bits |= attr::ReadOnly;
    if (dotName) bits |= attr::Hidden;
    if (S_ISDIR(target.st_mode)) {
        bits |= attr::Directory;
        // Only folders whose name starts with a dot also get System.
        if (dotName) bits |= attr::System;
    } else if (S_ISREG(target.st_mode)) {
        bits |= attr::Archive;
    }
    if (isLink) bits |= attr::ReparsePoint;
    return bits;
}

// stat follows links, so a dangling link fails here; only whole seconds are kept and the
// nanoseconds are dropped.
QDateTime LocalFileSystem::lastModified(const QString& path) {
    const QByteArray name = native(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) raiseErrno(path, errno);
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

void LocalFileSystem::removeFile(const QString& path) {
    // attributes follows links, so a link to a folder is refused here with FileNotFound, just like
    // a real folder.
    const int bits = attributes(path);
    if (bits & attr::Directory) throw Failure(fail::FileNotFound);
    // Read-only entries fail with PathFileAccessError and are left in place.
    if (bits & attr::ReadOnly) throw Failure(fail::PathFileAccessError);
    removeFileForced(path);
}

// lstat does not follow links, so here a link to a folder is deleted as the link itself and only a
// real folder is refused. unlink removes the name, never what a link leads to, and does not look
// at the file's own write permission.
void LocalFileSystem::removeFileForced(const QString& path) {
    const QByteArray name = native(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) raiseErrno(path, errno);
    if (S_ISDIR(info.st_mode)) throw Failure(fail::FileNotFound);
    if (::unlink(name.constData()) != 0) raiseErrno(path, errno);
}

namespace {

// A wildcard pattern folded once for the names of a whole listing; "name.*" also takes "name",
// so that "*.*" takes every file, those without an extension too.
class FoldedPattern {
  public:
    // pattern_ is declared before extensionOptional_, so it is already folded when the suffix test
    // reads it; reordering the fields would make that test read a member not yet built.
    explicit FoldedPattern(const QString& pattern)
        : pattern_(pattern.toCaseFolded()),
          extensionOptional_(pattern_.endsWith(QStringLiteral(".*"))) {}

    bool matches(const QString& name) const {
        const QString folded = name.toCaseFolded();
        // Example: "readme" against "*.*" fails the full pattern, having no dot, but matches "*"
        // once the trailing ".*" is chopped off.
        return matchFolded(folded, pattern_) ||
               (extensionOptional_ && matchFolded(folded, QStringView(pattern_).chopped(2)));
    }

  private:
    QString pattern_;
    bool extensionOptional_;
};

}  // namespace

// Folds the pattern for a single name; the listings instead build one FoldedPattern and reuse it
// for every name.
bool MatchesWildcard(const QString& name, const QString& pattern) {
    return FoldedPattern(pattern).matches(name);
}

void SortNamesIgnoringCase(QStringList& names) {
    // Each name is moved into a pair behind its upper-case key, so pair ordering compares keys
    // first and exact text second. Example: b, B, a have keys B, B, A and sort to a, B, b, since
    // 'B' precedes 'b' in UTF-16.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString& n : names) keyed.emplace_back(n.toUpper(), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    // The sorted names are moved back into the same slots; there is exactly one pair per name.
    for (qsizetype i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

// Folders and links to folders are kept, as readFolder reports them; no pattern applies.
QStringList LocalFileSystem::subFolderNames(const QString& folder) {
    QStringList names;
    readFolder(folder, [&](const char* raw, EntryKind kind) {
        if (kind == EntryKind::Folder) names << PathFromBytes(raw);
    });
    SortNamesIgnoringCase(names);
    return names;
}

// A failing stat, or a target that is not a folder, gives no value rather than a Failure. Two
// paths naming the same folder, directly or through a link, give equal device and inode pairs.
std::optional<FileIdentity> LocalFileSystem::folderIdentity(const QString& folder) {
    struct stat status {};
    // Links are followed: a link to a folder is that folder.
    if (::stat(PathBytes(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
}

std::optional<FileIdentity> LocalFileSystem::fileIdentity(const QString& path) {
    struct stat status {};
    // An empty path, or one holding a NUL, gives no value before stat is reached.
    if (path.isEmpty() || path.contains(QChar(0)) ||
        ::stat(PathBytes(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
}

QStringList LocalFileSystem::existingFileNames(const QString& folder, const QString& pattern) {
    const FoldedPattern wanted(pattern);
    QStringList names;
    readFolder(folder, [&](const char* raw, EntryKind kind) {
        // Only regular files and links to them pass; folders, dangling links and special files are
        // skipped, while dot names are kept.
        if (kind != EntryKind::File) return;
        QString name = PathFromBytes(raw);
        if (wanted.matches(name)) names << std::move(name);
    });
    SortNamesIgnoringCase(names);
    return names;
}

// One readdir pass fills both lists: every folder is kept whatever the pattern, files only when
// they match, and entries of kind Other go into neither.
FolderListing LocalFileSystem::listFolder(const QString& folder, const QString& pattern) {
    const FoldedPattern wanted(pattern);
    FolderListing listing;
    readFolder(folder, [&](const char* raw, EntryKind kind) {
        if (kind == EntryKind::Other) return;
        QString name = PathFromBytes(raw);
        if (kind == EntryKind::Folder)
            listing.subFolders << std::move(name);
        else if (wanted.matches(name))
            listing.files << std::move(name);
    });
    SortNamesIgnoringCase(listing.subFolders);
    SortNamesIgnoringCase(listing.files);
    return listing;
}

int LocalFileSystem::setFileAttribute(const QString& path, const char* name,
                                      const QByteArray& value) {
    // Opened without following a link, and without waiting on a pipe put in its place.
    const int descriptor =
        ::open(PathBytes(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Open errors come back as their errno, ELOOP when the last part of the path is a link.
    if (descriptor < 0) return errno;
    struct stat status {};
    int error = 0;
    // A descriptor that is not a regular file, such as a folder or device, gives EINVAL without
    // being changed; flags 0 let fsetxattr create or replace the attribute. The descriptor is
    // closed whatever the outcome.
    if (::fstat(descriptor, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (::fsetxattr(descriptor, name, value.constData(), static_cast<size_t>(value.size()),
                         0) != 0)
        error = errno;
    ::close(descriptor);
    return error;
}

}  // namespace slidevane
