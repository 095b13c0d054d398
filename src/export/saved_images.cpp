/*
 * Tells, from the output folder alone, whether a deck's images from an earlier run are all present
 * and newer than the deck, and writes the completion mark that this check relies on when each
 * slide is its own image. find looks for the first existing slide image among the first numbers,
 * reads its mark, and requires it to start at that slide and to name this deck's file name and
 * version. markComplete puts that mark on the first recorded image.
 */
#include "export/saved_images.h"

#include "common/paths.h"
#include "export/powerpoint.h"

#include <cerrno>

#include <sys/stat.h>

namespace slidevane {

namespace {

// Slides left out of a deck's images (hidden ones, say) may go before its first image; past
// this many the deck is simply saved again.
constexpr int kFirstImageSearch = 32;

}  // namespace

QString SavedImages::ImageBase(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a leading-dot name whole: ".hidden" stays ".hidden", while "deck.pptx" gives
    // "deck".
    return dot > 0 ? fileName.left(dot) : fileName;
}

std::optional<QStringList> SavedImages::find(const QString& deck, const QString& folder) const {
    const std::optional<FileVersion> version = FileVersion::Of(deck);
    if (!version) return std::nullopt;
    const QString fileName = FileNameFromPath(deck);
    const QString base = ImageBase(fileName);
    QStringList names;
    if (save_ == SaveOption::EachSlide) {
        std::optional<CompletionMark> mark;
        int first = 0;
        for (int k = 1; k <= kFirstImageSearch && first == 0; ++k) {
            const QString name = SlideFileName(folder, base, k, extension_);
            struct stat status {};
            // lstat does not follow links, so a linked first image counts as found but is not
            // regular, gets no mark, and makes find give none.
            if (::lstat(PathBytes(name).constData(), &status) != 0) {
                // A missing number is passed over; any other error gives none at once.
                if (errno == ENOENT) continue;
                return std::nullopt;
            }
            first = k;
            if (S_ISREG(status.st_mode)) mark = ReadCompletionMark(name);
        }
        if (!mark || mark->slides.isEmpty() || mark->slides.first() != first ||
            mark->deckName != PathBytes(fileName) || mark->deck != *version)
            return std::nullopt;
        for (const qint16 k : mark->slides) names << SlideFileName(folder, base, k, extension_);
    } else if (save_ == SaveOption::AllSlidesAsOne) {
        names << folder + base + extension_;
    } else {
        names << SlideFileName(folder, base, CopiedSlide(save_, slide_), extension_);
    }
    for (const QString& name : names) {
        const std::optional<FileVersion> image = FileVersion::OfOwnFile(name);
        // A single missing, linked or stale image rejects the whole set.
        if (!image || !image->newerThan(*version)) return std::nullopt;
    }
    return names;
}

int SavedImages::markComplete(FileSystem& fs, const DeckRecord& record,
                              const FileVersion& before) const {
    // Other options, and a deck that wrote no image, need no mark and report success.
    if (save_ != SaveOption::EachSlide || record.images.isEmpty()) return 0;
    CompletionMark mark{PathBytes(FileNameFromPath(record.path)), before, {}};
    for (const ImageRecord& image : record.images) mark.slides << image.slide;
    return PutCompletionMark(fs, record.images.first().path, mark);
}

}  // namespace slidevane
