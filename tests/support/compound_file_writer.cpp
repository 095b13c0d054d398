/*
 * Builds a compound file in memory from named streams, kept in the order they were added. bytes()
 * packs the short, non-empty streams into a mini stream in 64-byte pieces, indexed by a mini
 * allocation table. It then lays out the allocation table, directory, mini table, mini stream and
 * long streams in that order, and links each region as a chain in the table. The directory's
 * entries form a binary tree sorted by name, and a header pointing at all of these goes in front.
 */
#include "support/compound_file_writer.h"

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace slidevane::fixtures {

namespace {

constexpr quint32 kSector = 512;
constexpr quint32 kMiniSector = 64;
constexpr quint32 kMiniCutoff = 4096;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kNoStream = 0xFFFFFFFF;

void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToLittleEndian<quint32>(value, bytes.data() + at);
}
void put16(QByteArray& bytes, qsizetype at, quint16 value) {
    qToLittleEndian<quint16>(value, bytes.data() + at);
}

// Rounds up: 100 bytes in 64-byte units is 2.
quint32 units(qsizetype size, quint32 unit) {
    return quint32((size + unit - 1) / unit);
}

// Pads with zero bytes to a whole number of units; an empty array stays empty.
QByteArray padded(QByteArray bytes, quint32 unit) {
    bytes.append(QByteArray(qsizetype(units(bytes.size(), unit)) * unit - bytes.size(), '\0'));
    return bytes;
}

// A directory entry; `type` 1 storage, 2 stream, 5 root, 0 unused.
QByteArray entry(const QString& name, quint8 type, quint32 start, quint32 size) {
    // The name is written as UTF-16 code units. The length field counts bytes including the
    // terminator, so a 5-letter name gives 12; an unused entry gets 0.
    QByteArray bytes(128, '\0');
    for (qsizetype i = 0; i < name.size(); ++i) put16(bytes, 2 * i, name[i].unicode());
    put16(bytes, 0x40, type == 0 ? 0 : quint16(2 * (name.size() + 1)));
    bytes[0x42] = char(type);
    bytes[0x43] = 1;  // black
    // The left, right and child links start empty; bytes() fills them in when it builds the tree.
    put32(bytes, 0x44, kNoStream);
    put32(bytes, 0x48, kNoStream);
    put32(bytes, 0x4C, kNoStream);
    put32(bytes, 0x74, start);
    put32(bytes, 0x78, size);
    return bytes;
}

}  // namespace

void CompoundFileWriter::add(const QString& name, const QByteArray& bytes) {
    streams_.append({name, bytes});
}

QByteArray CompoundFileWriter::bytes() const {
    // The mini stream holds the short streams, one after the other in 64-byte pieces.
    QByteArray miniStream;
    std::vector<quint32> miniFat;
    std::vector<quint32> miniStart(streams_.size(), kEndOfChain);
    for (qsizetype i = 0; i < streams_.size(); ++i) {
        const QByteArray& data = streams_[i].second;
        // An empty stream gets no mini sectors and keeps end of chain as its start.
        if (data.size() >= kMiniCutoff || data.isEmpty()) continue;
        const quint32 first = quint32(miniFat.size());
        const quint32 count = units(data.size(), kMiniSector);
        for (quint32 k = 0; k < count; ++k)
            miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
        miniStart[std::size_t(i)] = first;
        miniStream += padded(data, kMiniSector);
    }
    QByteArray miniFatBytes(qsizetype(miniFat.size()) * 4, '\0');
    for (std::size_t k = 0; k < miniFat.size(); ++k)
        put32(miniFatBytes, qsizetype(4 * k), miniFat[k]);
    miniFatBytes = padded(miniFatBytes, kSector);
    // Unused slots of the padded mini table are marked free.
    for (qsizetype at = qsizetype(miniFat.size()) * 4; at < miniFatBytes.size(); at += 4)
        put32(miniFatBytes, at, kFree);

    // Sectors in order: the table, the directory, the mini table, the mini stream, the long
    // streams.
    const quint32 directorySectors = units(128 * (streams_.size() + 1), kSector);
    const quint32 miniFatSectors = units(miniFatBytes.size(), kSector);
    const quint32 miniStreamSectors = units(miniStream.size(), kSector);
    quint32 longSectors = 0;
    for (const auto& stream : streams_) {
        if (stream.second.size() >= kMiniCutoff)
            longSectors += units(stream.second.size(), kSector);
    }
    const quint32 others = directorySectors + miniFatSectors + miniStreamSectors + longSectors;
    quint32 fatSectors = 1;
    while (fatSectors * (kSector / 4) < fatSectors + others) ++fatSectors;
    // The header has room for 109 table sector numbers.
    if (fatSectors > 109) throw std::runtime_error("too big for the compound file writer");

    std::vector<quint32> fat(std::size_t(fatSectors) * (kSector / 4), kFree);
    quint32 next = 0;
    for (quint32 k = 0; k < fatSectors; ++k) fat[next++] = kFatSector;
    // chain hands out `count` consecutive sectors from `next` and links them. It is called in the
    // same order in which the regions are concatenated at the end, so each region's sector numbers
    // match its place in the file.
    const auto chain = [&](quint32 count) {
        if (count == 0) return kEndOfChain;
        const quint32 first = next;
        for (quint32 k = 0; k < count; ++k, ++next)
            fat[next] = k + 1 < count ? next + 1 : kEndOfChain;
        return first;
    };
    const quint32 directoryStart = chain(directorySectors);
    // With no short streams, the mini table gets no sectors here and no bytes in the result.
    const quint32 miniFatStart = miniFat.empty() ? kEndOfChain : chain(miniFatSectors);
    const quint32 miniStreamStart = chain(miniStreamSectors);
    QByteArray longData;
    std::vector<quint32> start(streams_.size(), kEndOfChain);
    for (qsizetype i = 0; i < streams_.size(); ++i) {
        const QByteArray& data = streams_[i].second;
        if (data.size() < kMiniCutoff) {
            start[std::size_t(i)] = miniStart[std::size_t(i)];
            continue;
        }
        start[std::size_t(i)] = chain(units(data.size(), kSector));
        longData += padded(data, kSector);
    }

    // The directory: the root, then the streams in a balanced tree by the order names compare
    // in (shorter first, then by upper case).
    std::vector<int> order(std::size_t(streams_.size()));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // Shorter names sort first; names of equal length sort by their upper-case forms.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const QString& x = streams_[a].first;
        const QString& y = streams_[b].first;
        if (x.size() != y.size()) return x.size() < y.size();
        return x.toUpper() < y.toUpper();
    });
    QByteArray directory =
        entry(QStringLiteral("Root Entry"), 5, miniStream.isEmpty() ? kEndOfChain : miniStreamStart,
              quint32(miniStream.size()));
    for (qsizetype i = 0; i < streams_.size(); ++i)
        directory +=
            entry(streams_[i].first, 2, start[std::size_t(i)], quint32(streams_[i].second.size()));
    // The middle name of each range becomes the parent, the lower half its left subtree and the
    // upper half its right. Ids are the stream index plus 1, because the root is entry 0. With
    // three sorted names, the second becomes the root's child, with the first on its left and the
    // third on its right.
    const std::function<quint32(int, int)> tree = [&](int from, int to) -> quint32 {
        if (from >= to) return kNoStream;
        const int middle = (from + to) / 2;
        const quint32 id = quint32(order[std::size_t(middle)] + 1);
        put32(directory, 128 * id + 0x44, tree(from, middle));
        put32(directory, 128 * id + 0x48, tree(middle + 1, to));
        return id;
    };
    put32(directory, 0x4C, tree(0, int(order.size())));
    // Fills the rest of the last directory sector with unused entries, at four entries per sector.
    while (directory.size() < qsizetype(directorySectors * kSector))
        directory += entry(QString(), 0, 0, 0);

    QByteArray header(kSector, '\0');
    header.replace(0, 8, QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8));
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, fatSectors);
    put32(header, 0x30, directoryStart);
    put32(header, 0x38, kMiniCutoff);
    put32(header, 0x3C, miniFatStart);
    put32(header, 0x40, miniFat.empty() ? 0 : miniFatSectors);
    put32(header, 0x44, kEndOfChain);
    put32(header, 0x48, 0);
    // The table's own sectors are 0 to fatSectors-1, as allocated above. They are listed in the
    // header's 109 slots, and the remaining slots are marked free.
    for (quint32 k = 0; k < 109; ++k) put32(header, 0x4C + 4 * k, k < fatSectors ? k : kFree);

    QByteArray table(qsizetype(fat.size()) * 4, '\0');
    for (std::size_t k = 0; k < fat.size(); ++k) put32(table, qsizetype(4 * k), fat[k]);
    return header + table + directory + (miniFat.empty() ? QByteArray() : miniFatBytes) +
           padded(miniStream, kSector) + longData;
}

}  // namespace slidevane::fixtures
