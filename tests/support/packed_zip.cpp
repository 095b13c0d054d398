/*
 * Builds zip archives in memory. `add` records each entry's stored bytes, its method and its
 * claimed unpacked size. `bytes` writes a local header plus data for each entry, then the central
 * directory repeating those fields with each local header's offset, then the end record pointing
 * at the directory. `write` saves that result to a file.
 */
#include "support/packed_zip.h"

#include "support/little_endian.h"

#include <QFile>

#include <stdexcept>

namespace slidevane::fixtures {

void PackedZip::add(const QString& name, const QByteArray& bytes, bool deflate, qint64 claimed) {
    // The claimed size only goes into the headers. For example, 100 stored bytes with `claimed`
    // 1073741824 are written with a 1 GiB unpacked size.
    Entry entry{name.toUtf8(), bytes, 0, quint32(claimed < 0 ? bytes.size() : claimed)};
    if (deflate) {
        // qCompress gives a zlib stream after a four-byte length: the raw deflate data lies
        // between its two-byte header and four-byte checksum.
        const QByteArray zlib = qCompress(bytes, 9);
        // For a 30-byte qCompress result, this skips 4 length bytes and 2 header bytes and drops
        // the 4-byte checksum: mid(6, 20).
        entry.data = zlib.mid(6, zlib.size() - 10);
        // Method 8 is deflate; the default of 0 means stored as is.
        entry.method = 8;
    }
    entries_ << entry;
}

QByteArray PackedZip::bytes() const {
    QByteArray out;
    QByteArray directory;
    // The same fields go into both the local header and the central directory header, so the two
    // always agree, CRC of zero included.
    const auto common = [](QByteArray& to, const Entry& entry) {
        put16(to, 20);  // version needed
        put16(to, 0);   // flags
        put16(to, entry.method);
        put16(to, 0);     // time
        put16(to, 0x21);  // date: 1980-01-01
        put32(to, 0);     // CRC
        put32(to, quint32(entry.data.size()));
        put32(to, entry.unpacked);
        put16(to, quint32(entry.name.size()));
        put16(to, 0);  // extra field length
    };
    for (const Entry& entry : entries_) {
        // The offset is taken before the local header is written, because the central directory
        // entry points at that header.
        const auto offset = quint32(out.size());
        put32(out, 0x04034b50);
        common(out, entry);
        out += entry.name;
        out += entry.data;
        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        common(directory, entry);
        put16(directory, 0);  // comment length
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += entry.name;
    }
    // The directory begins right after the last entry's data.
    const auto start = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    // Disk numbers are zero, followed by the entry count for this disk and then the total, which
    // are the same.
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries_.size()));
    put16(out, quint32(entries_.size()));
    put32(out, quint32(directory.size()));
    put32(out, start);
    put16(out, 0);  // comment length
    return out;
}

void PackedZip::write(const QString& path) const {
    QFile file(path);
    // Throws when the file cannot be opened or not every byte is written.
    const QByteArray all = bytes();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(all) != all.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace slidevane::fixtures
