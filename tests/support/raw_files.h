#pragma once

#include <QByteArray>
#include <QString>

namespace slidevane::testing {

// The bytes of the file at `path`; none when it cannot be read.
QByteArray ContentOf(const QString& path);

// Writes `content` to a new file at `path`'s very bytes (names a QString cannot hold); false
// when that failed or the file was there.
bool WriteRaw(const QByteArray& path, const QByteArray& content);

}  // namespace slidevane::testing
