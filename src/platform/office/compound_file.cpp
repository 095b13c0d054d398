/*
 * Reads streams out of a compound file, a file laid out in fixed-size sectors whose sector table
 * links the sectors of each stream into a chain. The constructor opens the file and reads, in
 * order, the header, the sector table, the directory entries and the mini table, each step needing
 * the one before; any failure leaves valid_ false and every read empty. read looks a stream up by
 * name among the top storage's entries and follows its chain through the sector table. Streams
 * below the mini cutoff are followed instead through the mini table, in 64-byte mini sectors held
 * inside the mini stream. Broken chains end a read early rather than failing it.
 */
#include "platform/office/compound_file.h"

#include "common/paths.h"

#include <QtEndian>

#include <algorithm>
#include <unordered_set>

namespace slidevane {

namespace {

constexpr char kSignature[] = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1";
constexpr std::size_t kHeaderSize = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr int kHeaderFatEntries = 109;
constexpr std::uint32_t kEntrySize = 128;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

// No bounds check is made here; the offset plus the value's width must lie inside bytes.
std::uint32_t u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

std::uint16_t u16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The sector numbers held in `bytes`, a sector of a table.
void appendNumbers(const QByteArray& bytes, std::size_t count, std::vector<std::uint32_t>& to) {
    // Stops at count numbers or at the end of bytes, whichever comes first, so a short sector adds
    // fewer numbers instead of reading past its end.
    for (std::size_t i = 0; i < count && qsizetype(4 * i + 4) <= bytes.size(); ++i)
        to.push_back(u32(bytes, qsizetype(4 * i)));
}

}  // namespace

// valid_ is false when the file cannot be opened or any table step fails; readTables stops at the
// first failing step.
CompoundFile::CompoundFile(const QByteArray& path) : file_(PathFromBytes(path)) {
    valid_ = file_.open(QIODevice::ReadOnly) && readTables();
}

bool CompoundFile::readTables() {
    const QByteArray header = file_.read(kHeaderSize);
    // The order matters: the directory is found through fat_, and the mini stream starts at the
    // root entry's start sector.
    return readHeader(header) && readSectorTable(header) && readDirectory(header) &&
           readMiniTable(header);
}

bool CompoundFile::readHeader(const QByteArray& header) {
    // The header must be exactly 512 bytes, begin with the eight signature bytes and hold 0xFFFE
    // at offset 0x1C.
    if (header.size() != qsizetype(kHeaderSize) || !header.startsWith(QByteArray(kSignature, 8)) ||
        u16(header, 0x1C) != 0xFFFE)
        return false;
    const std::uint16_t shift = u16(header, 0x1E);
    // Only shifts 9 and 12 are accepted, giving 512- or 4096-byte sectors.
    if (shift != 9 && shift != 12) return false;
    sectorSize_ = 1u << shift;
    // The mini-sector shift must be 6, matching the 64-byte mini sectors set next.
    if (u16(header, 0x20) != 6) return false;
    miniSectorSize_ = 64;
    miniCutoff_ = u32(header, 0x38);
    const std::uint64_t size = std::uint64_t(file_.size());
    // Sector 0 starts one sector size into the file, so the file must be larger than that.
    // Example: 2000 bytes with 512-byte sectors give (2000 - 512 + 511) / 512 = 3 sectors, the
    // last one partial.
    if (size <= sectorSize_) return false;
    sectorCount_ = (size - sectorSize_ + sectorSize_ - 1) / sectorSize_;
    return true;
}

bool CompoundFile::readSectorTable(const QByteArray& header) {
    // The sector table's own sectors: the first ones listed in the header, the rest in a chain
    // of sectors that list them.
    const std::uint32_t fatSectors = u32(header, 0x2C);
    // A table of no sectors, or of more sectors than the file holds, is rejected.
    if (fatSectors == 0 || fatSectors > sectorCount_) return false;
    std::vector<std::uint32_t> fatList;
    // Up to 109 table sector numbers sit in the header from offset 0x4C.
    appendNumbers(header.mid(0x4C), std::min<std::uint32_t>(fatSectors, kHeaderFatEntries),
                  fatList);
    // Each list sector holds sectorSize_/4 - 1 numbers and ends with the number of the next list
    // sector: 127 numbers for 512-byte sectors.
    const std::uint32_t perListSector = sectorSize_ / 4 - 1;
    std::uint32_t next = u32(header, 0x44);
    for (std::uint64_t listed = 0; fatList.size() < fatSectors; ++listed) {
        // listed bounds the walk by the sector count, so a list chain that loops fails instead of
        // running forever.
        if (next >= sectorCount_ || listed > sectorCount_) return false;
        const QByteArray list = sectorBytes(next, 0, sectorSize_);
        if (list.size() != qsizetype(sectorSize_)) return false;
        appendNumbers(list, std::min<std::uint32_t>(perListSector, fatSectors - fatList.size()),
                      fatList);
        next = u32(list, qsizetype(4 * perListSector));
    }
    // Each table sector adds sectorSize_/4 entries, 128 for 512-byte sectors, so fat_ is indexed
    // directly by sector number.
    fat_.reserve(std::size_t(fatSectors) * (sectorSize_ / 4));
    for (const std::uint32_t number : fatList) {
        if (number >= sectorCount_) return false;
        const QByteArray table = sectorBytes(number, 0, sectorSize_);
        if (table.size() != qsizetype(sectorSize_)) return false;
        appendNumbers(table, sectorSize_ / 4, fat_);
    }
    return true;
}

bool CompoundFile::readDirectory(const QByteArray& header) {
    // The directory's first sector is read from header offset 0x30, and its chain is followed
    // through fat_.
    const std::vector<std::uint32_t> directory = chain(fat_, u32(header, 0x30));
    if (directory.empty()) return false;
    for (const std::uint32_t number : directory) {
        const QByteArray bytes = sectorBytes(number, 0, sectorSize_);
        // Entries are 128 bytes each, so a 512-byte sector holds four; a short sector yields only
        // its whole entries.
        for (qsizetype at = 0; at + qsizetype(kEntrySize) <= bytes.size(); at += kEntrySize) {
            Entry entry;
            // The stored length counts bytes including a terminating null and is capped at 64: 10
            // bytes give 4 characters, and 0 or 1 give an empty name.
            const std::uint16_t nameBytes = std::min<std::uint16_t>(u16(bytes, at + 0x40), 64);
            const qsizetype characters = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;
            entry.name.resize(characters);
            for (qsizetype i = 0; i < characters; ++i)
                entry.name[i] = QChar(u16(bytes, at + 2 * i));
            entry.type = std::uint8_t(bytes[at + 0x42]);
            entry.left = u32(bytes, at + 0x44);
            entry.right = u32(bytes, at + 0x48);
            entry.child = u32(bytes, at + 0x4C);
            entry.start = u32(bytes, at + 0x74);
            entry.size = qFromLittleEndian<quint64>(bytes.constData() + at + 0x78);
            // Files of 512-byte sectors keep only 32 bits of the size.
            if (sectorSize_ == 512) entry.size &= 0xFFFFFFFFu;
            entries_.push_back(std::move(entry));
        }
    }
    // The first entry must be the root, which both find and readMiniTable start from.
    return !entries_.empty() && entries_.front().type == kRootEntry;
}

bool CompoundFile::readMiniTable(const QByteArray& header) {
    const std::uint32_t miniFatStart = u32(header, 0x3C);
    // A mini table is read only when the header gives a nonzero count at 0x40 and a real start;
    // otherwise miniFat_ and miniStream_ stay empty and every small stream reads as empty.
    if (u32(header, 0x40) > 0 && miniFatStart != kEndOfChain) {
        const std::vector<std::uint32_t> miniFatSectors = chain(fat_, miniFatStart);
        for (const std::uint32_t number : miniFatSectors)
            appendNumbers(sectorBytes(number, 0, sectorSize_), sectorSize_ / 4, miniFat_);
        miniStream_ = chain(fat_, entries_.front().start);
    }
    // Broken mini chains do not fail the file; they only leave the mini tables short.
    return true;
}

std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t>& table,
                                               std::uint32_t start) {
    std::vector<std::uint32_t> sectors;
    // table[at] is read only after the bounds check on that same at, so indexing stays inside the
    // table.
    for (std::uint32_t at = start; at != kEndOfChain; at = table[at]) {
        // A number past the table, a free or special sector, or a loop: the chain is broken.
        if (at >= table.size() || sectors.size() >= table.size()) return {};
        sectors.push_back(at);
    }
    return sectors;
}

QByteArray CompoundFile::sectorBytes(std::uint32_t number, std::uint32_t within,
                                     std::uint32_t count) {
    // Sector n lies at (n + 1) * sectorSize_ because the header fills the first sector-sized
    // block. An out-of-range number or a failed seek gives an empty result, and a read near the
    // end of the file may come back short.
    if (number >= sectorCount_) return {};
    if (!file_.seek(qint64((std::uint64_t(number) + 1) * sectorSize_ + within))) return {};
    return file_.read(count);
}

QByteArray CompoundFile::readChain(const std::vector<std::uint32_t>& sectors, std::uint32_t size,
                                   bool mini, std::uint64_t offset, std::uint64_t length) {
    QByteArray bytes;
    while (length > 0) {
        // The offset is split into a chain index and a position within that sector; each pass
        // reads at most to the end of the sector or of the requested length.
        const std::uint64_t index = offset / size;
        if (index >= sectors.size()) break;
        const std::uint32_t within = std::uint32_t(offset % size);
        const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(size - within, length));
        QByteArray part;
        if (!mini) {
            part = sectorBytes(sectors[index], within, count);
        } else {
            // A mini sector lies inside one sector of the mini stream.
            const std::uint64_t at = std::uint64_t(sectors[index]) * size + within;
            if (at / sectorSize_ >= miniStream_.size()) break;
            part =
                sectorBytes(miniStream_[at / sectorSize_], std::uint32_t(at % sectorSize_), count);
        }
        bytes += part;
        // A short part means the chain or the file ended early; the bytes read so far are
        // returned.
        if (part.size() != qsizetype(count)) break;
        offset += count;
        length -= count;
    }
    return bytes;
}

const CompoundFile::Entry* CompoundFile::find(const QString& name) const {
    // The top storage's entries hang in a tree below the root entry's child.
    std::vector<std::uint32_t> pending{entries_.front().child};
    std::unordered_set<std::uint32_t> seen;
    while (!pending.empty()) {
        const std::uint32_t at = pending.back();
        pending.pop_back();
        // seen stops entries that link back into the tree, and kNoStream or out-of-range links are
        // skipped. Names compare ignoring case, and child links are never followed, so streams
        // inside nested storages are not found.
        if (at == kNoStream || at >= entries_.size() || !seen.insert(at).second) continue;
        const Entry& entry = entries_[at];
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    return nullptr;
}

// Empty for an invalid file, an unknown name, a non-stream entry, or an offset at or past the
// stream's end; length is clipped to what the stream holds.
QByteArray CompoundFile::read(const QString& name, std::uint64_t offset, std::uint64_t length) {
    if (!valid_) return {};
    const Entry* entry = find(name);
    if (!entry || entry->type != kStreamEntry || offset >= entry->size) return {};
    length = std::min(length, entry->size - offset);
    // Streams smaller than miniCutoff_ live in the mini stream, and their start is a mini sector
    // number chained through miniFat_.
    if (entry->size < miniCutoff_) {
        return readChain(chain(miniFat_, entry->start), miniSectorSize_, true, offset, length);
    }
    return readChain(chain(fat_, entry->start), sectorSize_, false, offset, length);
}

}  // namespace slidevane
