#pragma once

#include <QString>

namespace slidevane {

class OfficeConnection;

// Has a new office write a small presentation with what most decks hold (preset shapes with text
// in the usual fonts, regular and bold) as a PowerPoint file, read it back and draw it once, so
// that the first real deck does not pay for loading the office's presentation, import and
// drawing code, shape presets and font faces. Its files are `renderFile` plus their extensions,
// removed after. For a helper thread; failures are passed over.
void WarmUpDrawing(OfficeConnection& office, const QString& renderFile);

}  // namespace slidevane
