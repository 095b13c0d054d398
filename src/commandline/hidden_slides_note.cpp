/*
 * Builds the note for a deck that wrote no image while hidden slides were skipped.
 */
#include "commandline/hidden_slides_note.h"

namespace slidevane {

std::optional<QString> HiddenSlidesNote(const DeckRecord& deck) {
    if (deck.hiddenSkipped.isEmpty() || !deck.images.isEmpty()) return std::nullopt;
    // One skipped slide of a longer deck is named by its number; otherwise the note says every
    // slide is hidden.
    if (deck.hiddenSkipped.size() == 1 && deck.slideCount != 1)
        return QStringLiteral("no image was written: slide %1 is hidden (--hidden skip).")
            .arg(deck.hiddenSkipped.first());
    return QStringLiteral("no image was written: every slide is hidden (--hidden skip).");
}

}  // namespace slidevane
