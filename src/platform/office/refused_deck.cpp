/*
 * Picks the reason shown when the office refuses a deck: a password, when one was asked for or the
 * file's own records say encrypted; otherwise damage.
 */
#include "platform/office/refused_deck.h"

#include "platform/office/encrypted_powerpoint.h"

namespace slidevane {

QString RefusedDeckReason(bool passwordAsked, const QByteArray& path) {
    if (passwordAsked || IsEncryptedPowerPoint(path))
        return QStringLiteral(
            "it is protected by a password. Save a copy without the password to save its "
            "slides.");
    return QStringLiteral("the file is damaged or not a presentation.");
}

}  // namespace slidevane
