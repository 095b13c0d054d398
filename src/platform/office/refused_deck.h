#pragma once

#include <QByteArray>
#include <QString>

namespace slidevane {

// Why the office refused to open the deck at `path` (bytes), for "Cannot open "X": ...": a
// password when the office asked for one or, for a PowerPoint 97-2003 deck (the office asks none
// for what it cannot decrypt), when the deck's own records say it is encrypted; otherwise the
// file is damaged, and a damaged file is never called protected.
QString RefusedDeckReason(bool passwordAsked, const QByteArray& path);

}  // namespace slidevane
