#pragma once

#include "export/deck_record.h"

#include <QString>

#include <optional>

namespace slidevane {

// Why a file gave no image without failing: the slides it was to give are hidden and the job
// skips hidden slides. None when that is not why.
std::optional<QString> HiddenSlidesNote(const DeckRecord& deck);

}  // namespace slidevane
