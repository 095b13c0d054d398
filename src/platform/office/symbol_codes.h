#pragma once

#include <QString>

namespace slidevane {

// The Unicode character of the code `code` (its low byte: U+F0xx or U+00xx) of the symbol font
// `family` (Webdings, Wingdings, Wingdings 2 or 3), for the codes that the office would draw as
// an empty box because its OpenSymbol has no glyph for them; 0 for every other code, which the
// office draws itself or Unicode has no character for, and for other fonts.
char32_t CharacterOfSymbolCode(const QString& family, char32_t code);

}  // namespace slidevane
