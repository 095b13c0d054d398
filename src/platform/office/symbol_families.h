#pragma once

#include <QString>

namespace slidevane {

// Whether `family` is a symbol font whose characters the office redraws with its own symbol
// font (OpenSymbol) when the font itself is missing: Wingdings, Symbol and their kin.
bool IsSymbolFamily(const QString& family);

}  // namespace slidevane
