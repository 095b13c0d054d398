#pragma once

#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <QString>

namespace slidevane {

// Whether `family` is a symbol font whose characters the office redraws with its own symbol
// font (OpenSymbol) when the font itself is missing: Wingdings, Symbol and their kin.
bool IsSymbolFamily(const QString& family);

// PowerPoint decks keep text in a symbol font as the font's own codes (U+F020 to U+F0FF, or
// U+0020 to U+00FF), and the office's import of them (Office Open XML) loses the mark that the
// font is a symbol font: it then draws those codes as empty boxes or as letters. Marks such runs
// of the slides of `document` as symbol text again, each code in the symbol area, so that the
// office redraws them with the glyph their author saw. Other decks are left as they are. Inside
// a call into the office; throws UNO exceptions.
void MarkSymbolRuns(const css::uno::Reference<css::lang::XComponent>& document,
                    const css::uno::Reference<css::drawing::XDrawPages>& pages);

}  // namespace slidevane
