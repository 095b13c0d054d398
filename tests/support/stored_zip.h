#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace slidevane::fixtures {

// A zip archive whose entries are stored uncompressed, in the order added: enough for an ODF
// package, whose "mimetype" entry must come first and unpacked.
class StoredZip {
  public:
    void add(const QString& name, const QByteArray& bytes);
    // The whole archive.
    QByteArray bytes() const;
    // Writes the archive to `path`; throws std::runtime_error when it cannot.
    void write(const QString& path) const;

  private:
    QList<std::pair<QByteArray, QByteArray>> entries_;
};

}  // namespace slidevane::fixtures
