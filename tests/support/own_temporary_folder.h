#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace slidevane::testing {

// A temporary folder of the test's own, which TMPDIR names while this lives: the engines made
// meanwhile put their folders there, and other tests' offices do not count.
class OwnTemporaryFolder {
  public:
    OwnTemporaryFolder() : saved_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
    }
    ~OwnTemporaryFolder() { qputenv("TMPDIR", saved_); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

}  // namespace slidevane::testing
