#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <stdlib.h>

namespace slidevane::testing {

// A folder of its own under `root` (given as bytes, so any name serves), removed with what it
// holds.
class ScratchFolder {
  public:
    explicit ScratchFolder(const QByteArray& root) {
        QByteArray pattern = root + "/slidevane-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        if (!path_.isEmpty()) QProcess::execute(QStringLiteral("rm"), {"-rf", "--", path_});
    }
    bool valid() const { return !path_.isEmpty(); }
    const QByteArray& path() const { return path_; }

  private:
    QByteArray path_;
};

}  // namespace slidevane::testing
