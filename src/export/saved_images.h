#pragma once

#include "export/completion_mark.h"
#include "export/deck_record.h"
#include "export/save_options.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace slidevane {

class FileSystem;

// Whether an earlier run already saved a deck's images, told from the output folder alone, so
// that a re-run opens only the decks that need it. A deck counts as saved when every image the
// save option gives it is a regular file of its own (no link, no folder) changed after the
// deck; for each slide as an image, also when its first image carries the completion mark of
// this very deck, as it was then, naming the slides written. The slide count is not known
// without opening the deck, and a run killed at slide k of n leaves images that look finished:
// the mark, put only once a deck was saved without a failure, tells the two apart.
class SavedImages {
  public:
    SavedImages(SaveOption save, qint16 slide, QString extension)
        : save_(save), slide_(slide), extension_(std::move(extension)) {}

    // The images of `deck` in `folder` (with its trailing separator) when they are all there as
    // said; none otherwise.
    std::optional<QStringList> find(const QString& deck, const QString& folder) const;

    // Marks the images in `record` complete after its deck was saved without a failure;
    // `before` is the deck as it was when it was opened. Returns 0, or the errno of the mark
    // that could not be put (ENOTSUP: the folder's file system takes none). Only each slide as
    // an image needs a mark; the other options return 0 at once.
    int markComplete(FileSystem& fs, const DeckRecord& record, const FileVersion& before) const;

    // The base of a deck's image names, as the exports make it: its file name without the
    // last extension; a name without one of its own is its own base.
    static QString ImageBase(const QString& fileName);

  private:
    SaveOption save_;
    qint16 slide_;
    QString extension_;
};

}  // namespace slidevane
