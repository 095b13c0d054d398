#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace slidevane::fixtures {

// A zip archive whose entries are deflated or stored, as asked, and whose directory may claim
// another unpacked size than the entry has (as a hostile archive's does). CRCs are left zero.
class PackedZip {
  public:
    // `claimed` below 0: the entry's true unpacked size.
    void add(const QString& name, const QByteArray& bytes, bool deflate, qint64 claimed = -1);
    QByteArray bytes() const;
    // Writes the archive to `path`; throws std::runtime_error when it cannot.
    void write(const QString& path) const;

  private:
    struct Entry {
        QByteArray name;
        QByteArray data;  // as stored in the archive
        quint16 method = 0;
        quint32 unpacked = 0;
    };
    QList<Entry> entries_;
};

}  // namespace slidevane::fixtures
