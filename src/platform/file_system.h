#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

namespace slidevane {

// File attribute bits as the program reads them.
namespace attr {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int ReparsePoint = 1024;
}  // namespace attr

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The file-system operations the program uses, so tests can inject failures such as a
// refused permission. Every operation throws Failure (53, 70, 75 or 76) when it fails.
struct FolderListing {
    QStringList subFolders;
    QStringList files;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual int attributes(const QString& path) = 0;
    virtual QDateTime lastModified(const QString& path) = 0;
    // Plain deletion: refuses read-only files (75) and folders.
    virtual void removeFile(const QString& path) = 0;
    // Forced deletion: read-only files go too.
    virtual void removeFileForced(const QString& path) = 0;
    // The names of the folders standing directly in `folder` (links to folders included), in
    // name order ignoring case.
    virtual QStringList subFolderNames(const QString& folder) = 0;
    // The names of the regular files standing directly in `folder`, and of links to such files,
    // that match the wildcard `pattern` (see MatchesWildcard), hidden ones included, in name
    // order ignoring case: the entries a file attribute word would call files (attr::Archive),
    // judged from the listing itself.
    virtual QStringList existingFileNames(const QString& folder, const QString& pattern) = 0;
    // What makes a folder the same folder whatever path leads to it (through links, say): its
    // device and inode. None when it cannot be read.
    virtual std::optional<FileIdentity> folderIdentity(const QString& folder) = 0;
    // The same for a file of any kind, links followed. None when it cannot be read.
    virtual std::optional<FileIdentity> fileIdentity(const QString& path) = 0;
    // subFolderNames and existingFileNames of one folder together; a file system that can
    // answer both from one reading of the folder does so.
    virtual FolderListing listFolder(const QString& folder, const QString& pattern) {
        return {subFolderNames(folder), existingFileNames(folder, pattern)};
    }
    // Sets the extended attribute `name` of the regular file `path` itself, never of what a
    // link there leads to. Returns 0, or the errno of the failure (ENOTSUP: the file system
    // takes none).
    virtual int setFileAttribute(const QString& path, const char* name,
                                 const QByteArray& value) = 0;
};

// Wildcard matching as the directory listing does it: "*" stands for any run of characters,
// "?" for one, case is ignored, and a pattern ending in ".*" also matches the name without
// that extension, so "*.*" matches every name.
bool MatchesWildcard(const QString& name, const QString& pattern);

// Sorts names the way the listings come: by their upper-case form, ties by the exact text.
void SortNamesIgnoringCase(QStringList& names);

class LocalFileSystem : public FileSystem {
  public:
    int setFileAttribute(const QString& path, const char* name, const QByteArray& value) override;
    int attributes(const QString& path) override;
    QDateTime lastModified(const QString& path) override;
    void removeFile(const QString& path) override;
    void removeFileForced(const QString& path) override;
    QStringList subFolderNames(const QString& folder) override;
    QStringList existingFileNames(const QString& folder, const QString& pattern) override;
    std::optional<FileIdentity> folderIdentity(const QString& folder) override;
    std::optional<FileIdentity> fileIdentity(const QString& path) override;
    FolderListing listFolder(const QString& folder, const QString& pattern) override;
};

}  // namespace slidevane
