#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace slidevane {

// One entry of the replacement table: a font decks often name that has no metric-compatible
// twin on this system, the installed family drawn in its place, the Debian package that
// installs it, and why it was chosen.
struct FontReplacement {
    QString font;
    QString replacement;
    QString package;
    QString why;
};

// The table, the one home of the font pairs: the office's profile gets it (WriteFontReplacements)
// and the font report names it (FontMatch).
const QList<FontReplacement>& FontReplacementTable();

// The same as pairs (first: the deck's font, second: the replacement).
QList<std::pair<QString, QString>> FontReplacements();

// Puts the replacement table into the office profile in `profileFolder` (its
// user/registrymodifications.xcu, made when missing), in place of any table there, so the
// office applies it when it starts. False when the file cannot be written.
bool WriteFontReplacements(const QString& profileFolder);

}  // namespace slidevane
