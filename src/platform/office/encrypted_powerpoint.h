#pragma once

#include <QByteArray>

namespace slidevane {

// Whether the file at `path` (bytes) is a PowerPoint 97-2003 deck encrypted with a password:
// a compound file whose current user edit names an encryption session, found where the deck's
// own directory of records says it is. A file only marked so (a damaged one, say) is not.
bool IsEncryptedPowerPoint(const QByteArray& path);

}  // namespace slidevane
