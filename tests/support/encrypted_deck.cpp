/*
 * Assembles a PowerPoint 97-2003 compound file whose document stream looks encrypted. The helpers
 * pack little-endian integers, wrap bodies in 8-byte record headers and fill space with seeded
 * noise. EncryptedDeckBytes grows the document stream while noting each record's offset, then
 * points the "Current User" stream at the user edit.
 */
#include "support/encrypted_deck.h"

#include "support/compound_file_writer.h"

#include <QRandomGenerator>
#include <QtEndian>

namespace slidevane::fixtures {

namespace {

QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(value, bytes.data());
    return bytes;
}

QByteArray record(quint16 version, quint16 type, const QByteArray& body) {
    // The header is the version cut to 4 bits, the type, and the body length: a 188-byte body
    // gives a 196-byte record.
    return le16(quint16(version & 0xF)) + le16(type) + le32(quint32(body.size())) + body;
}

QByteArray noise(qsizetype size, quint32 seed) {
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = char(random.bounded(256));
    return bytes;
}

}  // namespace

QByteArray EncryptedDeckBytes(const EncryptedDeckShape& shape) {
    // The encryption session (its data encrypted in turn), then the encrypted document records.
    QByteArray document = record(0xF, shape.sessionRecord ? 0x2F14 : 0x03E8, noise(188, 1));
    // 196 here, so the directory lands at 196 + 6000 = 6196.
    const quint32 documentAt = quint32(document.size());
    document += noise(6000, 2);
    // Persist object 1 is the document, 2 the session.
    const quint32 directoryAt = quint32(document.size());
    document += record(0, 0x1772, le32(1u | (2u << 20)) + le32(documentAt) + le32(0));
    const quint32 editAt = quint32(document.size());
    QByteArray edit = le32(0x100) + le16(0) + QByteArray("\x00\x03", 2) + le32(0) +
                      le32(directoryAt) + le32(1) + le32(2) + le16(1) + le16(0);
    // Without this trailing id 2 the edit names no session.
    if (shape.sessionNamed) edit += le32(2);
    document += record(0, 0x0FF5, edit);

    const QByteArray name("slidevane");
    const QByteArray user =
        record(0, 0x0FF6,
               le32(0x14) + le32(shape.encryptedToken ? 0xF3D1C4DF : 0xE391C05F) + le32(editAt) +
                   le16(quint16(name.size())) + le16(0x03F4) + QByteArray("\x03\x00", 2) + le16(0) +
                   name + le32(8));

    CompoundFileWriter file;
    file.add(QStringLiteral("Current User"), user);
    file.add(QStringLiteral("PowerPoint Document"), document);
    return file.bytes();
}

}  // namespace slidevane::fixtures
