/*
 * Reads parts of a zip file with pread on a descriptor that stays open until destruction. The
 * constructor opens and stats the file, and readDirectory parses the end record and then the
 * central directory into entries_. read finds an entry by name, and unpack checks its local header
 * before returning stored bytes or streaming deflated data through inflateRaw. A failure in the
 * directory leaves entries_ empty.
 */
#include "platform/office/zip_parts.h"

#include <zlib.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Fixed sizes in bytes of the end record, a central directory entry, and a local header.
constexpr int kEndSize = 22;
constexpr int kEntrySize = 46;
constexpr int kLocalSize = 30;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Bit 0 of an entry's general-purpose flags.
constexpr std::uint16_t kEncrypted = 1;

std::uint16_t u16(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    // Little-endian; the caller must keep at+1 inside bytes, as no bound is checked here.
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t u32(const QByteArray& bytes, qsizetype at) {
    // Bytes 50 4B 05 06 read as 0x06054B50, the end signature.
    return std::uint32_t(u16(bytes, at)) | std::uint32_t(u16(bytes, at + 2)) << 16;
}

// Raw deflate data unpacked, streamed from `packed` (called for each next piece, empty at its
// end) into at most `limit` bytes; nothing when it is damaged or unpacks to more.
template <typename Next>
std::optional<QByteArray> inflateRaw(Next next, std::int64_t limit) {
    z_stream stream{};
    // Negative window bits select raw deflate with no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    QByteArray out;
    QByteArray input;
    char buffer[1 << 15];
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0) {
            input = next();
            // Running out of input before the stream ends leaves status at Z_OK, which returns
            // nothing.
            if (input.isEmpty()) break;
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = uInt(input.size());
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // The limit is checked before appending; going past it forces a non-end status, so the
        // result is nothing.
        if (out.size() + produced > limit)
            status = Z_BUF_ERROR;
        else
            out.append(buffer, produced);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace

ZipParts::ZipParts(const QByteArray& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; S_ISREG then rejects anything but a regular
    // file.
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return;
    size_ = status.st_size;
    // A directory that fails partway drops any entries already read.
    if (!readDirectory()) entries_.clear();
}

ZipParts::~ZipParts() {
    if (fd_ >= 0) ::close(fd_);
}

QByteArray ZipParts::readAt(std::int64_t offset, std::int64_t length) const {
    // Testing length > size_ - offset rather than offset + length avoids overflow.
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset) return {};
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    std::int64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, bytes.data() + done, size_t(length - done), offset + done);
        // End of file or an error gives an empty result; short reads are retried.
        if (got <= 0) return {};
        done += got;
    }
    return bytes;
}

bool ZipParts::readDirectory() {
    // The end record sits in the last 64 KiB (its comment at most that long).
    const std::int64_t tailSize = std::min<std::int64_t>(size_, 0xFFFF + kEndSize);
    const QByteArray tail = readAt(size_ - tailSize, tailSize);
    if (tail.size() < kEndSize) return false;
    qsizetype end = tail.size() - kEndSize;
    while (end >= 0 && u32(tail, end) != kEndSignature) --end;
    if (end < 0) return false;
    // The end record holds the entry count at 10, directory size at 12 and directory offset at 16;
    // the disk numbers checked next sit at 4 and 6.
    const std::uint16_t count = u16(tail, end + 10);
    const std::uint32_t length = u32(tail, end + 12);
    const std::uint32_t offset = u32(tail, end + 16);
    // A zip64 archive or one split over disks: not a package this reads.
    if (u16(tail, end + 4) != 0 || u16(tail, end + 6) != 0 || count == 0xFFFF ||
        offset == 0xFFFFFFFF || length > kMaxDirectory)
        return false;
    const QByteArray directory = readAt(offset, length);
    // readAt returns empty for a range past the end, so an out-of-range directory fails this size
    // test.
    if (directory.size() != qsizetype(length)) return false;
    qsizetype at = 0;
    for (int i = 0; i < count && i < kMaxEntries; ++i) {
        if (at + kEntrySize > directory.size() || u32(directory, at) != kEntrySignature)
            return false;
        Entry entry;
        entry.method = u16(directory, at + 10);
        // Marking an encrypted entry 0xFFFF makes unpack reject it, as it is neither stored nor
        // deflated.
        if (u16(directory, at + 8) & kEncrypted) entry.method = 0xFFFF;
        // Central entry fields: packed size at 20, unpacked size at 24, name, extra and comment
        // lengths at 28, 30 and 32, local header offset at 42.
        entry.packed = u32(directory, at + 20);
        entry.unpacked = u32(directory, at + 24);
        entry.localHeader = u32(directory, at + 42);
        const qsizetype nameLength = u16(directory, at + 28);
        const qsizetype next =
            at + kEntrySize + nameLength + u16(directory, at + 30) + u16(directory, at + 32);
        if (next > directory.size()) return false;
        // Names are kept as raw bytes, and lookups compare them exactly.
        entry.name = directory.mid(at + kEntrySize, nameLength);
        entries_ << entry;
        at = next;
    }
    return true;
}

QList<QByteArray> ZipParts::names() const {
    QList<QByteArray> names;
    for (const Entry& entry : entries_) names << entry.name;
    return names;
}

std::optional<QByteArray> ZipParts::read(const QByteArray& name, std::int64_t limit) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.name == name; });
    if (found == entries_.end()) return std::nullopt;
    return unpack(*found, limit);
}

std::optional<QByteArray> ZipParts::unpack(const Entry& entry, std::int64_t limit) const {
    // The declared size is checked first; inflateRaw still enforces the limit on the real output.
    if (entry.unpacked > limit) return std::nullopt;
    const QByteArray local = readAt(entry.localHeader, kLocalSize);
    if (local.size() != kLocalSize || u32(local, 0) != kLocalSignature) return std::nullopt;
    const std::int64_t data =
        std::int64_t(entry.localHeader) + kLocalSize + u16(local, 26) + u16(local, 28);
    if (data > size_ || std::int64_t(entry.packed) > size_ - data) return std::nullopt;
    if (entry.method == kStored) {
        // A stored entry whose two sizes differ is rejected.
        if (entry.packed != entry.unpacked) return std::nullopt;
        return readAt(data, entry.packed);
    }
    if (entry.method != kDeflated) return std::nullopt;
    // Read in pieces: what the directory says it unpacks to is not trusted.
    std::int64_t at = 0;
    const auto next = [&]() -> QByteArray {
        // Pieces of at most 64 KiB; at grows by each piece, so reading stops at exactly packed
        // bytes.
        const std::int64_t piece = std::min<std::int64_t>(1 << 16, entry.packed - at);
        if (piece <= 0) return {};
        const QByteArray bytes = readAt(data + at, piece);
        at += piece;
        return bytes;
    };
    return inflateRaw(next, limit);
}

}  // namespace slidevane
