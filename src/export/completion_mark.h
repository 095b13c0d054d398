#pragma once

#include "export/file_version.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace slidevane {

class FileSystem;

// The mark a deck's first slide image carries once every slide image of that deck was written
// without a failure, so that a re-run can tell a finished deck from one a killed run left at
// slide k of n (its images are of the same names). It lives in an extended attribute of the
// image file itself: an image written again is a new file (written beside, then renamed over)
// and so loses the mark until its deck is finished once more.
struct CompletionMark {
    QByteArray deckName;   // the deck's file name, as bytes
    FileVersion deck;      // the deck as it was when it was opened
    QList<qint16> slides;  // the slides whose images were written, in order

    QByteArray text() const;
    static std::optional<CompletionMark> FromText(const QByteArray& text);
};

// Puts `mark` on the image file `image`, a regular file of its own. Returns 0, or the errno of
// what failed (ENOTSUP: the file system takes no extended attributes).
int PutCompletionMark(FileSystem& fs, const QString& image, const CompletionMark& mark);
// The mark on `image`; none when it has none (or it cannot be read).
std::optional<CompletionMark> ReadCompletionMark(const QString& image);

}  // namespace slidevane
