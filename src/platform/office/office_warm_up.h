#pragma once

#include <com/sun/star/lang/XComponent.hpp>

namespace slidevane {

// Puts on the first page of `document` (a new presentation) what most decks hold: preset
// shapes with text in the usual fonts, regular and bold. Written as a PowerPoint file, read back
// and drawn, they have the office load its shape presets and font faces before a user's deck
// needs them. Throws UNO exceptions.
void AddWarmUpShapes(const css::uno::Reference<css::lang::XComponent>& document);

}  // namespace slidevane
