#pragma once

#include "platform/presentation_application.h"

#include <QString>
#include <QStringList>

namespace slidevane {

// The class of a font's drawing as the manifest and the lines name it: "exact",
// "metric-compatible", "replaced" or "fallback".
QString FontKindName(FontUse::Kind kind);

// The lines --fonts prints for the deck at `path`: one for each family not drawn in itself,
//   talk.pptx: font "Segoe UI" drawn with "Liberation Sans" (replaced)
QStringList FontLines(const QString& path, const QList<FontUse>& fonts);

}  // namespace slidevane
