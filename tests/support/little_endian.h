#pragma once

#include <QByteArray>
#include <QtEndian>

namespace slidevane::fixtures {

// Appends `value` as the zip format stores numbers: little-endian, in two or four bytes.
inline void put16(QByteArray& out, quint32 value) {
    char bytes[2];
    qToLittleEndian(static_cast<quint16>(value), bytes);
    out.append(bytes, 2);
}

inline void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

}  // namespace slidevane::fixtures
