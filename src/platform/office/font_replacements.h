#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace slidevane {

// Fonts that decks often name and that have no metric-compatible twin on this system, each with
// the installed font drawn in its place (first: the deck's font, second: the replacement).
QList<std::pair<QString, QString>> FontReplacements();

// Puts the replacement table into the office profile in `profileFolder` (its
// user/registrymodifications.xcu, made when missing), in place of any table there, so the
// office applies it when it starts. False when the file cannot be written.
bool WriteFontReplacements(const QString& profileFolder);

}  // namespace slidevane
