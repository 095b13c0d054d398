#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

namespace slidevane::testing {

// A small file system of its own (tmpfs), mounted over a temporary folder while it lives; root
// only, so a test skips where mounted() is false. fill() leaves it without a free byte;
// makeReadOnly() remounts it read-only, which stops root's writes too.
class SmallDisk {
  public:
    explicit SmallDisk(const QString& size) {
        mounted_ = ::getuid() == 0 &&
                   QProcess::execute(
                       QStringLiteral("mount"),
                       {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=") + size, QStringLiteral("tmpfs"), dir_.path()}) == 0;
    }
    ~SmallDisk() {
        if (mounted_) QProcess::execute(QStringLiteral("umount"), {dir_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

    bool makeReadOnly() {
        return QProcess::execute(
                   QStringLiteral("mount"),
                   {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir_.path()}) == 0;
    }
    // A file of filler that takes every free block.
    void fill() {
        QProcess dd;
        dd.setStandardErrorFile(QProcess::nullDevice());  // dd says the disk is full: it is meant
        dd.start(QStringLiteral("dd"),
                 {QStringLiteral("if=/dev/zero"),
                  QStringLiteral("of=") + dir_.path() + QStringLiteral("/filler"),
                  QStringLiteral("bs=4096")});
        dd.waitForFinished(-1);
    }

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace slidevane::testing
