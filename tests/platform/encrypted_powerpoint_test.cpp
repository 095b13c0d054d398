// A PowerPoint 97-2003 deck encrypted with a password is told by its own records, read from its
// compound file; a deck that only carries a mark of it, or is cut short or is noise, is not.
#include "platform/office/encrypted_powerpoint.h"
#include "common/paths.h"
#include "platform/office/compound_file.h"
#include "support/compound_file_writer.h"
#include "support/encrypted_deck.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;

namespace {

// Writes the bytes under `name` in the folder and returns the path as bytes through PathBytes, the
// form CompoundFile and IsEncryptedPowerPoint take. A failed open or a short write is recorded as
// a non-fatal failure, so the case still runs and shows its own mismatch.
QByteArray writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return PathBytes(file.fileName());
}

// The same seed always gives the same bytes, so a failing case repeats exactly. Each byte is drawn
// from 0 to 255.
QByteArray pattern(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = char(random.bounded(256));
    return bytes;
}

// Streams of 60, 4095, 4096 and 70000 bytes sit on both sides of the mini stream's limit and span
// many sectors. Each is read whole, from offset 7, across its end and at its end.
TEST(CompoundFile, ReadsBackEveryStreamFromAnyOffsetShortAndLong) {
    QTemporaryDir folder;
    const struct {
        QString name;
        QByteArray bytes;
    } streams[] = {
        {QStringLiteral("Current User"), pattern(60, 1)},
        {QStringLiteral("short"), pattern(4095, 2)},  // the mini stream's longest
        {QStringLiteral("long"), pattern(4096, 3)},   // sectors of its own
        {QStringLiteral("PowerPoint Document"), pattern(70000, 4)},
    };
    CompoundFileWriter writer;
    for (const auto& s : streams) writer.add(s.name, s.bytes);
    CompoundFile file(writeFile(folder, QStringLiteral("file.ppt"), writer.bytes()));
    ASSERT_TRUE(file.isValid());
    for (const auto& s : streams) {
        SCOPED_TRACE(s.name.toStdString());
        // Asking for 10 bytes more than the stream holds gives back just the stream, with no
        // padding.
        EXPECT_EQ(file.read(s.name, 0, std::uint64_t(s.bytes.size()) + 10), s.bytes);
        // The upper-cased name still finds the stream, so stream names match without regard to
        // case.
        EXPECT_EQ(file.read(s.name.toUpper(), 7, 1000), s.bytes.mid(7, 1000));
        // With a 60-byte stream, offset 57 and 8 bytes asked give the last 3 bytes: a read is cut
        // at the stream's end.
        EXPECT_EQ(file.read(s.name, std::uint64_t(s.bytes.size()) - 3, 8), s.bytes.right(3));
        // A read that starts exactly at the end gives an empty array rather than failing.
        EXPECT_EQ(file.read(s.name, std::uint64_t(s.bytes.size()), 8), QByteArray());
    }
    EXPECT_EQ(file.read(QStringLiteral("missing"), 0, 8), QByteArray());
}

TEST(EncryptedPowerPoint, IsToldByTheSessionItsRecordsLeadToNotByAMarkAlone) {
    QTemporaryDir folder;
    const QByteArray encrypted = EncryptedDeckBytes();
    // The compound file's tables sit at its start, the document stream's records at its end.
    QByteArray loopingTable = encrypted;
    // Zeroes the 128 little-endian 32-bit words in bytes 512 to 1023 and leaves the records near
    // the end as they were. If this case answers false, only the broken table can be the reason.
    for (qsizetype at = 512; at < 1024; at += 4)
        qToLittleEndian<quint32>(0, loopingTable.data() + at);
    const struct {
        const char* name;
        QByteArray bytes;
        bool encrypted;
    } cases[] = {
        {"encrypted", encrypted, true},
        {"encrypted, with the plain token", EncryptedDeckBytes({.encryptedToken = false}), true},
        {"marked encrypted, no session named", EncryptedDeckBytes({.sessionNamed = false}), false},
        {"the session named is another record", EncryptedDeckBytes({.sessionRecord = false}),
         false},
        {"cut short", encrypted.left(encrypted.size() - 700), false},
        {"only the header", encrypted.left(512), false},
        {"a sector table that loops", loopingTable, false},
        {"noise", pattern(8192, 5), false},
        {"noise after a compound file's signature",
         QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + pattern(8192, 6), false},
        {"empty", QByteArray(), false},
    };
    // Each case writes its own numbered file, so no case reads bytes another case left behind.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path =
            writeFile(folder, QStringLiteral("deck-%1.ppt").arg(++number), c.bytes);
        EXPECT_EQ(IsEncryptedPowerPoint(path), c.encrypted);
    }
    // A path that names no file answers false rather than failing.
    EXPECT_FALSE(IsEncryptedPowerPoint(PathBytes(folder.filePath(QStringLiteral("gone.ppt")))));
}

}  // namespace
