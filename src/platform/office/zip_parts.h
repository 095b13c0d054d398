#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace slidevane {

// Reads small parts of a zip archive (an Office Open XML package) by name, without trusting
// anything in it: the central directory is read within a size limit, only stored and deflated
// parts are read, each no larger than asked, and an archive that is odd in any way (zip64, an
// entry past the end, a count that does not fit) reads as having no parts.
class ZipParts {
  public:
    // Reads the central directory of the file at `path` (bytes), at most kMaxDirectory bytes.
    explicit ZipParts(const QByteArray& path);
    ~ZipParts();
    ZipParts(const ZipParts&) = delete;
    ZipParts& operator=(const ZipParts&) = delete;

    // The names of the parts, in the archive's order; empty when it could not be read.
    QList<QByteArray> names() const;
    // The part `name` unpacked, when it unpacks to at most `limit` bytes and can be read.
    std::optional<QByteArray> read(const QByteArray& name, std::int64_t limit) const;

    static constexpr std::int64_t kMaxDirectory = 4 << 20;
    static constexpr int kMaxEntries = 65535;

  private:
    struct Entry {
        QByteArray name;
        std::uint16_t method = 0;
        std::uint32_t packed = 0;
        std::uint32_t unpacked = 0;
        std::uint32_t localHeader = 0;
    };

    bool readDirectory();
    QByteArray readAt(std::int64_t offset, std::int64_t length) const;
    std::optional<QByteArray> unpack(const Entry& entry, std::int64_t limit) const;

    int fd_ = -1;
    std::int64_t size_ = 0;
    QList<Entry> entries_;
};

}  // namespace slidevane
