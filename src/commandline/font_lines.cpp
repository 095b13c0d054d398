/*
 * Names the class of each font's drawing and builds the --fonts lines for a deck, leaving out
 * families drawn exactly.
 */
#include "commandline/font_lines.h"

#include "common/paths.h"

namespace slidevane {

QString FontKindName(FontUse::Kind kind) {
    switch (kind) {
        case FontUse::Kind::Exact:
            return QStringLiteral("exact");
        case FontUse::Kind::MetricCompatible:
            return QStringLiteral("metric-compatible");
        case FontUse::Kind::Replaced:
            return QStringLiteral("replaced");
        case FontUse::Kind::Fallback:
            // Fallback breaks out to the return below, which also answers any value outside the
            // listed cases.
            break;
    }
    return QStringLiteral("fallback");
}

QStringList FontLines(const QString& path, const QList<FontUse>& fonts) {
    QStringList lines;
    for (const FontUse& font : fonts) {
        if (font.kind == FontUse::Kind::Exact) continue;
        // Only the file name of the deck's path is shown, through DisplayPath.
        lines << QStringLiteral("%1: font \"%2\" drawn with \"%3\" (%4)")
                     .arg(DisplayPath(FileNameFromPath(path)), font.family, font.drawnWith,
                          FontKindName(font.kind));
    }
    return lines;
}

}  // namespace slidevane
