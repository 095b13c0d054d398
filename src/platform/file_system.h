#pragma once

#include <QDateTime>
#include <QString>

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

// The file-system operations the program uses, so tests can inject failures such as a
// refused permission. Every operation throws Failure (53, 70, 75 or 76) when it fails.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual int attributes(const QString& path) = 0;
    virtual QDateTime lastModified(const QString& path) = 0;
    // Plain deletion: refuses read-only files (75) and folders.
    virtual void removeFile(const QString& path) = 0;
    // Forced deletion: read-only files go too.
    virtual void removeFileForced(const QString& path) = 0;
};

class LocalFileSystem : public FileSystem {
  public:
    int attributes(const QString& path) override;
    QDateTime lastModified(const QString& path) override;
    void removeFile(const QString& path) override;
    void removeFileForced(const QString& path) override;
};

}  // namespace slidevane
