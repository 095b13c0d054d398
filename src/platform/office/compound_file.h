#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace slidevane {

// Reads the streams of a compound file (the container of the Microsoft Office 97-2003 formats)
// as far as asked, sector by sector, whatever its size. Nothing in the file is trusted: a chain
// that loops, a sector past the end or a size that does not fit makes the file invalid or the
// stream short, never a crash or a long wait.
class CompoundFile {
  public:
    // Reads the header, the sector tables and the directory of the file at `path` (bytes).
    explicit CompoundFile(const QByteArray& path);

    // The file is a compound file whose tables could be read.
    bool isValid() const { return valid_; }
    // Up to `length` bytes of the stream `name` (in the top storage, case as the file has it or
    // not) from `offset`: fewer at its end, none when there is no such stream or it cannot be
    // read.
    QByteArray read(const QString& name, std::uint64_t offset, std::uint64_t length);

  private:
    struct Entry {
        QString name;
        std::uint8_t type = 0;
        std::uint32_t left = 0, right = 0, child = 0, start = 0;
        std::uint64_t size = 0;
    };

    bool readTables();
    // The steps of readTables, in order: the sector size and count, the sector table, the
    // directory's entries, the mini stream's table; each false when the file is not sound.
    bool readHeader(const QByteArray& header);
    bool readSectorTable(const QByteArray& header);
    bool readDirectory(const QByteArray& header);
    bool readMiniTable(const QByteArray& header);
    // The sectors of the chain from `start` in `table`, in order; empty when it is broken.
    static std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table,
                                            std::uint32_t start);
    // `length` bytes at `offset` of the data laid out in `sectors` of `size` bytes (regular
    // sectors of the file, or mini sectors of the mini stream).
    QByteArray readChain(const std::vector<std::uint32_t>& sectors, std::uint32_t size, bool mini,
                         std::uint64_t offset, std::uint64_t length);
    // `count` bytes at `within` of regular sector `number`; fewer when the file ends first.
    QByteArray sectorBytes(std::uint32_t number, std::uint32_t within, std::uint32_t count);
    const Entry* find(const QString& name) const;

    QFile file_;
    bool valid_ = false;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t miniSectorSize_ = 64;
    std::uint32_t miniCutoff_ = 4096;
    std::uint64_t sectorCount_ = 0;  // sectors the file holds after its header
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<std::uint32_t> miniStream_;  // the sectors of the mini stream
    std::vector<Entry> entries_;
};

}  // namespace slidevane
