#pragma once

#include <QByteArray>

namespace slidevane::fixtures {

// How a PowerPoint 97-2003 deck made by EncryptedDeckBytes is laid out; the default is a deck
// encrypted with a password, as PowerPoint writes one, and each switch spoils it one way.
struct EncryptedDeckShape {
    // The current user atom's token says "encrypted" (PowerPoint may also write the plain one).
    bool encryptedToken = true;
    // The latest user edit names the encryption session.
    bool sessionNamed = true;
    // What the directory names as the session is the encryption session's record.
    bool sessionRecord = true;
};

// A compound file with the streams "Current User" and "PowerPoint Document" of a deck whose
// contents are encrypted: the document stream holds the encryption session's record, the
// encrypted rest (noise here, as no password opens it), the persist directory and the user edit
// that lead to the session, none of them encrypted.
QByteArray EncryptedDeckBytes(const EncryptedDeckShape& shape = {});

}  // namespace slidevane::fixtures
