#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace slidevane::fixtures {

// A compound file (the container of the Office 97-2003 formats) with streams in its top
// storage, in 512-byte sectors: a stream shorter than 4096 bytes lies in the mini stream, a
// longer one in sectors of its own, as readers expect. Enough for a few small streams (a file
// of up to a few megabytes).
class CompoundFileWriter {
  public:
    void add(const QString& name, const QByteArray& bytes);
    // The whole file.
    QByteArray bytes() const;

  private:
    QList<std::pair<QString, QByteArray>> streams_;
};

}  // namespace slidevane::fixtures
