#include "platform/office/encrypted_powerpoint.h"

#include "platform/office/compound_file.h"

#include <QString>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace slidevane {

namespace {

// Record types and the marks of the current user atom, as the binary PowerPoint format has them.
constexpr std::uint16_t kCurrentUserAtom = 0x0FF6;
constexpr std::uint16_t kUserEditAtom = 0x0FF5;
constexpr std::uint16_t kPersistDirectoryAtom = 0x1772;
constexpr std::uint16_t kCryptSession10Container = 0x2F14;
constexpr std::uint32_t kPlainToken = 0xE391C05F;
constexpr std::uint32_t kEncryptedToken = 0xF3D1C4DF;
// A user edit that names an encryption session is this long; without one, 0x1C.
constexpr std::uint32_t kUserEditWithSession = 0x20;
// Earlier edits a deck may have been saved with, each with a directory of its own; enough for
// any deck, and a bound for one whose edits point in a circle.
constexpr int kMostEdits = 4096;

const QString kCurrentUser = QStringLiteral("Current User");
const QString kDocument = QStringLiteral("PowerPoint Document");

std::uint32_t u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

struct RecordHeader {
    std::uint16_t version;   // 4 bits
    std::uint16_t instance;  // 12 bits
    std::uint16_t type;
    std::uint32_t length;
};

RecordHeader header(const QByteArray& bytes) {
    const quint16 first = qFromLittleEndian<quint16>(bytes.constData());
    return {std::uint16_t(first & 0xF), std::uint16_t(first >> 4),
            qFromLittleEndian<quint16>(bytes.constData() + 2), u32(bytes, 4)};
}

// Where the deck's record `persistId` starts, by the directories of the edit at `edit` and
// those before it (the latest names it first).
std::optional<std::uint32_t> persistOffset(CompoundFile& file, QByteArray edit,
                                           std::uint32_t persistId) {
    for (int edits = 0; edits < kMostEdits; ++edits) {
        const std::uint32_t lastEdit = u32(edit, 8);
        const std::uint32_t directoryAt = u32(edit, 12);
        const QByteArray directoryHeader = file.read(kDocument, directoryAt, 8);
        if (directoryHeader.size() != 8) return std::nullopt;
        const RecordHeader rh = header(directoryHeader);
        if (rh.version != 0 || rh.instance != 0 || rh.type != kPersistDirectoryAtom)
            return std::nullopt;
        const QByteArray directory = file.read(kDocument, directoryAt + 8, rh.length);
        if (directory.size() != qsizetype(rh.length)) return std::nullopt;
        for (qsizetype at = 0; at + 4 <= directory.size();) {
            const std::uint32_t entry = u32(directory, at);
            const std::uint32_t first = entry & 0xFFFFF;
            const std::uint32_t count = entry >> 20;
            at += 4;
            if (persistId >= first && persistId < first + count) {
                const qsizetype offsetAt = at + 4 * qsizetype(persistId - first);
                if (offsetAt + 4 > directory.size()) return std::nullopt;
                return u32(directory, offsetAt);
            }
            at += 4 * qsizetype(count);
        }
        if (lastEdit == 0) return std::nullopt;
        edit = file.read(kDocument, lastEdit, 8 + 0x1C);
        if (edit.size() != 8 + 0x1C) return std::nullopt;
        const RecordHeader previous = header(edit);
        if (previous.version != 0 || previous.type != kUserEditAtom) return std::nullopt;
        edit = edit.mid(8);
    }
    return std::nullopt;
}

}  // namespace

bool IsEncryptedPowerPoint(const QByteArray& path) {
    CompoundFile file(path);
    if (!file.isValid()) return false;
    // The current user atom: where the latest edit is.
    const QByteArray user = file.read(kCurrentUser, 0, 8 + 12);
    if (user.size() != 8 + 12) return false;
    const RecordHeader userHeader = header(user);
    const std::uint32_t token = u32(user, 12);
    if (userHeader.version != 0 || userHeader.type != kCurrentUserAtom ||
        (token != kPlainToken && token != kEncryptedToken))
        return false;
    // The latest edit, never encrypted, names the encryption session when there is one.
    const std::uint32_t editAt = u32(user, 16);
    const QByteArray edit = file.read(kDocument, editAt, 8 + kUserEditWithSession);
    if (edit.size() != 8 + qsizetype(kUserEditWithSession)) return false;
    const RecordHeader editHeader = header(edit);
    if (editHeader.version != 0 || editHeader.instance != 0 || editHeader.type != kUserEditAtom ||
        editHeader.length != kUserEditWithSession)
        return false;
    const std::uint32_t session = u32(edit, 8 + 0x1C);
    if (session == 0) return false;
    // The session's record, also never encrypted, lies where the directory says.
    const std::optional<std::uint32_t> sessionAt = persistOffset(file, edit.mid(8), session);
    if (!sessionAt) return false;
    const QByteArray sessionHeader = file.read(kDocument, *sessionAt, 8);
    if (sessionHeader.size() != 8) return false;
    const RecordHeader rh = header(sessionHeader);
    return rh.version == 0xF && rh.type == kCryptSession10Container;
}

}  // namespace slidevane
