/*
 * Builds a zip archive in memory with no compression. Each entry becomes a local header, its name
 * and its bytes, while a matching central directory record is collected alongside. That directory
 * is appended after all entries, followed by the end record that points back at it. crc32 supplies
 * each entry's checksum, and write puts the whole archive into a file or throws.
 */
#include "support/stored_zip.h"

#include "support/little_endian.h"

#include <QFile>

#include <array>
#include <stdexcept>

namespace slidevane::fixtures {

namespace {

// The reflected CRC-32 that zip uses: a 256-entry table built once on first use, a start value of
// all ones and a final inversion, so an empty input gives 0.
quint32 crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    // Each byte picks a table entry by its XOR with the running value's low byte, and the running
    // value shifts right by one byte.
    for (const char byte : bytes) c = table[(c ^ static_cast<quint8>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The fields a local header and a central directory entry share, from "version needed" on.
void putCommon(QByteArray& out, quint32 crc, quint32 size, qsizetype nameSize) {
    put16(out, 10);    // version needed: stored entries
    put16(out, 0);     // flags
    put16(out, 0);     // method: stored
    put16(out, 0);     // time
    put16(out, 0x21);  // date: 1980-01-01
    put32(out, crc);
    // Compressed and uncompressed sizes are the same because entries are stored.
    put32(out, size);
    put32(out, size);
    put16(out, static_cast<quint32>(nameSize));
    put16(out, 0);  // extra field length
}

}  // namespace

void StoredZip::add(const QString& name, const QByteArray& bytes) {
    // Names are kept as UTF-8 bytes; order and duplicates are kept as given.
    entries_.append({name.toUtf8(), bytes});
}

QByteArray StoredZip::bytes() const {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries_) {
        const quint32 crc = crc32(data);
        const auto size = static_cast<quint32>(data.size());
        // The local header's offset goes into the entry's central directory record; sizes and
        // offsets are cut to 32 bits.
        const auto offset = static_cast<quint32>(out.size());
        put32(out, 0x04034b50);
        putCommon(out, crc, size, name.size());
        out += name;
        out += data;

        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        // The shared fields repeat the local header's, so the two records agree.
        putCommon(directory, crc, size, name.size());
        put16(directory, 0);  // comment length
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += name;
    }
    // The directory starts right after the last entry's data: for one 3-byte entry named "a", that
    // is 30 header bytes + 1 + 3 = 34.
    const auto directoryOffset = static_cast<quint32>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    // This disk's number and the directory's start disk are both 0, for a single-part archive.
    put16(out, 0);
    put16(out, 0);
    // The entries on this disk and the total entries are the same count.
    put16(out, static_cast<quint32>(entries_.size()));
    put16(out, static_cast<quint32>(entries_.size()));
    put32(out, static_cast<quint32>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);  // comment length
    return out;
}

void StoredZip::write(const QString& path) const {
    const QByteArray archive = bytes();
    QFile file(path);
    // A short write counts as failure too, as does an open that fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(archive) != archive.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace slidevane::fixtures
