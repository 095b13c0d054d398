#pragma once

#include "platform/presentation_application.h"

#include <com/sun/star/drawing/XDrawPages.hpp>

#include <vector>

namespace slidevane {

// Reads, inside a call into the office, whether each slide of `pages` is hidden, and when
// `withText` asks for it, what each says: its title placeholder's text, the text of its other
// shapes (groups opened, a table's cells row by row), its notes, and the font families its
// text and its master's ask for, each with what it is drawn with (FontMatch). Throws UNO
// exceptions.
void ReadSlideFacts(const css::uno::Reference<css::drawing::XDrawPages>& pages, bool withText,
                    std::vector<bool>& hidden, std::vector<SlideText>& texts);

}  // namespace slidevane
