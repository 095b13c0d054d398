#include "export/output_file.h"

#include "common/failure.h"
#include "common/paths.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

// libjpeg's JERR_FILE_WRITE: the number the writer gives every file it cannot write.
constexpr int kFileWrite = 37;
// Names taken before giving up: only a folder full of our own leftovers could use them all.
constexpr int kNameAttempts = 100;

[[noreturn]] void raise(const QString& reason) {
    throw Failure(
        fail::InvalidProcedureCall,
        QStringLiteral("Cannot save the image. GDI+ Error:%1 (%2)").arg(kFileWrite).arg(reason));
}

QString shownName(const QString& path) {
    return DisplayPath(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

[[noreturn]] void raiseErrno(int error, const QString& target) {
    const QString name = shownName(target);
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            throw Failure(fail::DiskFull,
                          QStringLiteral("Cannot save the image. GDI+ Error:%1 (no space left on "
                                         "the disk for \"%2\")")
                              .arg(kFileWrite)
                              .arg(name));
        case EROFS:
            raise(QStringLiteral("\"%1\" is on a read-only file system").arg(name));
        case EACCES:
        case EPERM:
            raise(QStringLiteral("no permission to write \"%1\"").arg(name));
        case ENOENT:
        case ENOTDIR:
            raise(QStringLiteral("the folder of \"%1\" does not exist").arg(name));
        case EISDIR:
            raise(QStringLiteral("a folder named \"%1\" is in the way").arg(name));
        default:
            raise(QStringLiteral("\"%1\": %2")
                      .arg(name, QString::fromLocal8Bit(std::strerror(error))));
    }
}

// A regular file or a link (which is replaced) may take the image's place; a folder, a pipe, a
// device or a socket is the user's and stays. Returns the permissions a file there has.
std::optional<mode_t> checkTarget(const QByteArray& target, const QString& name) {
    struct stat status {};
    if (::lstat(target.constData(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        raiseErrno(errno, name);
    }
    if (S_ISREG(status.st_mode)) return status.st_mode & 07777;
    if (S_ISLNK(status.st_mode)) return std::nullopt;
    if (S_ISDIR(status.st_mode)) raiseErrno(EISDIR, name);
    raise(QStringLiteral("\"%1\" is in the way and is not a file").arg(shownName(name)));
}

// Writes all of `size` bytes to the file; 0, or the system's reason when it could not.
int writeAll(int fd, const char* data, qint64 size, qint64* done) {
    *done = 0;
    while (*done < size) {
        const ssize_t n = ::write(fd, data + *done, static_cast<size_t>(size - *done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        *done += n;
    }
    return 0;
}

}  // namespace

// Writes straight to the file and keeps the system's reason when a write fails.
class OutputFile::Device : public QIODevice {
  public:
    explicit Device(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int error = 0;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        qint64 done = 0;
        error = writeAll(fd_, data, size, &done);
        return error != 0 && done == 0 ? -1 : done;
    }

  private:
    int fd_;
};

OutputFile::OutputFile(const QString& fileName)
    : target_(fileName), targetBytes_(PathBytes(fileName)) {
    if (targetBytes_.isEmpty() || targetBytes_.endsWith('/')) raiseErrno(EISDIR, fileName);
    const std::optional<mode_t> kept = checkTarget(targetBytes_, fileName);
    const qsizetype slash = targetBytes_.lastIndexOf('/');
    folderBytes_ = slash < 0 ? QByteArray() : targetBytes_.left(slash + 1);
    // A file without a name in the target's folder: should the program end before the image
    // is complete, nothing is left in the user's folder. A folder whose file system cannot make
    // one gets a hidden file of the program's own instead.
    int fd = ::open(folderBytes_.isEmpty() ? "." : folderBytes_.constData(),
                    O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        unnamed_ = true;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        raiseErrno(errno, fileName);
    }
    for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
        partBytes_ = newPartName();
        // O_EXCL: an entry of that name, whatever it is, is never opened.
        fd = ::open(partBytes_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd < 0 && errno != EEXIST) {
            const int error = errno;
            partBytes_.clear();
            raiseErrno(error, fileName);
        }
    }
    if (fd < 0) {
        partBytes_.clear();
        raiseErrno(EEXIST, fileName);
    }
    if (kept) ::fchmod(fd, *kept);
    fd_ = fd;
}

QByteArray OutputFile::newPartName() const {
    // Short, so that it fits wherever the target's name fits.
    return folderBytes_ + ".slidevane-" +
           QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
}

OutputFile::~OutputFile() {
    cancel();
}

// Made when first asked for: a file written by a worker thread never needs it.
QIODevice& OutputFile::device() {
    if (!device_) device_ = std::make_unique<Device>(fd_);
    return *device_;
}

void OutputFile::write(const QByteArray& bytes) {
    if (fd_ < 0) raiseErrno(EIO, target_);
    qint64 done = 0;
    if (const int error = writeAll(fd_, bytes.constData(), bytes.size(), &done); error != 0) {
        cancel();
        raiseErrno(error, target_);
    }
}

void OutputFile::fail() {
    const int error = device_ && device_->error ? device_->error : EIO;
    cancel();
    raiseErrno(error, target_);
}

void OutputFile::finish() {
    if (finished_ || fd_ < 0 || (!unnamed_ && partBytes_.isEmpty())) raiseErrno(EIO, target_);
    // Written out before it takes the name, so that a crash cannot leave an empty image in
    // place of the one it replaced.
    if (::fdatasync(fd_) != 0 && errno != EINVAL) {
        const int error = errno;
        cancel();
        raiseErrno(error, target_);
    }
    device_.reset();
    finished_ = true;
    // An unnamed file is held open until it gets its name.
    if (unnamed_) return;
    closeFile();
}

void OutputFile::closeFile() {
    const int closed = ::close(fd_);
    const int closeError = errno;
    fd_ = -1;
    if (closed != 0 && closeError != EINTR) {
        cancel();
        raiseErrno(closeError, target_);
    }
}

void OutputFile::commit() {
    if (unnamed_ ? fd_ < 0 : partBytes_.isEmpty()) raiseErrno(EIO, target_);
    if (!finished_) finish();
    // What is at the target now: a folder put there meanwhile must not be replaced either.
    try {
        checkTarget(targetBytes_, target_);
    } catch (...) {
        cancel();
        throw;
    }
    if (unnamed_) {
        // The complete file gets a hidden name of its own for a moment, then the target's: a
        // link cannot replace what has the target's name, a rename can.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        // Where nothing has the target's name yet, the file takes it at once, and no hidden
        // name ever shows in the folder.
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, targetBytes_.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        int linked = -1;
        for (int attempt = 0; linked != 0 && attempt < kNameAttempts; ++attempt) {
            partBytes_ = newPartName();
            linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, partBytes_.constData(),
                              AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST) break;
        }
        const int error = errno;
        if (linked != 0) {
            partBytes_.clear();
            cancel();
            raiseErrno(error, target_);
        }
        closeFile();
    }
    if (::rename(partBytes_.constData(), targetBytes_.constData()) != 0) {
        const int error = errno;
        cancel();
        raiseErrno(error, target_);
    }
    partBytes_.clear();
}

void OutputFile::cancel() {
    device_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!partBytes_.isEmpty()) ::unlink(partBytes_.constData());
    partBytes_.clear();
}

void OutputFile::Write(const QString& fileName, const QByteArray& bytes) {
    OutputFile file(fileName);
    file.write(bytes);
    file.commit();
}

}  // namespace slidevane
