#pragma once

#include "platform/presentation_application.h"

#include <com/sun/star/drawing/XDrawPages.hpp>

#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace slidevane {

class PptxSymbolFonts;

// What the walk drew symbol-font text and bullets with in place of the office's OpenSymbol, by
// slide (from 0): the symbol family as the deck names it, folded to lower case, and the
// installed family now drawn.
using SymbolStandIns = std::map<int, QHash<QString, QString>>;

// Gives the text and bullets of a PowerPoint deck's slides in symbol fonts back what the office's
// import took from them, as `deck` (read from the file) says they need it:
// - runs in a symbol font's own codes (U+F020 to U+F0FF, or U+0020 to U+00FF) lose the mark that
//   the font is a symbol font and are drawn as empty boxes or letters: they are marked as symbol
//   text again, each code in the symbol area, so the office draws their glyphs; runs whose codes
//   the office would draw as boxes (most of Webdings' and Wingdings 3's) are set as the Unicode
//   characters they stand for instead, in a font that has them;
// - a bullet set as a Unicode character in a symbol font keeps only the character's low byte:
//   the author's character is set again, in a font that has it; so is the character of a bullet
//   in a code the office would draw as a box.
// Walks every run of the slides `deck` names (each run is a few calls over the bridge), and
// nothing of other decks. Inside a call into the office; a paragraph that refuses is left as it
// is, and only the office's runtime exceptions (an office gone) are thrown. Returns the fonts it
// set in place of a symbol font.
SymbolStandIns MarkSymbolText(const css::uno::Reference<css::drawing::XDrawPages>& pages,
                              const PptxSymbolFonts& deck);

// Makes the font report of the slides (read before the walk) name what the walk drew their
// symbol-font text with: a stand-in of other glyph shapes and widths, so "replaced".
void ReportSymbolStandIns(const SymbolStandIns& standIns, std::vector<SlideText>& texts);

}  // namespace slidevane
