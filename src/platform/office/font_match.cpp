/*
 * Decides which family the office draws a named font with. The constructor asks fontconfig once
 * for every installed family. use then tries, in order: the office's former symbol name, an
 * installed family, the replacement table, the known symbol families, and finally fontconfig's own
 * match. That last match counts as metric-compatible only when it is one of the listed twins of
 * the asked family; otherwise it is a plain fallback. Every name is compared without regard to
 * case.
 */
#include "platform/office/font_match.h"

#include "platform/office/font_replacements.h"
#include "platform/office/symbol_families.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace slidevane {

namespace {

// Families drawn by a twin made to the same widths, each with the twins this system may have
// (fontconfig's own metric aliases choose among them).
const QList<std::pair<QString, QStringList>>& metricTwins() {
    // Built once, on first use; later calls return the same list.
    static const QList<std::pair<QString, QStringList>> twins = {
        {QStringLiteral("Calibri"), {QStringLiteral("Carlito")}},
        {QStringLiteral("Cambria"), {QStringLiteral("Caladea")}},
        {QStringLiteral("Arial"),
         {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
          QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("Helvetica"),
         {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans")}},
        {QStringLiteral("Arial Narrow"),
         {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow")}},
        {QStringLiteral("Times New Roman"),
         {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
          QStringLiteral("Nimbus Roman")}},
        {QStringLiteral("Times"),
         {QStringLiteral("Nimbus Roman"), QStringLiteral("Liberation Serif")}},
        {QStringLiteral("Courier New"),
         {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
          QStringLiteral("Nimbus Mono PS")}},
        {QStringLiteral("Courier"),
         {QStringLiteral("Nimbus Mono PS"), QStringLiteral("Liberation Mono")}},
        {QStringLiteral("Palatino Linotype"), {QStringLiteral("P052")}},
        {QStringLiteral("Book Antiqua"), {QStringLiteral("P052")}},
        {QStringLiteral("Bookman Old Style"), {QStringLiteral("URW Bookman")}},
        {QStringLiteral("Century Schoolbook"), {QStringLiteral("C059")}},
    };
    return twins;
}

// The office's own symbol font, which draws the glyphs of the symbol fonts it knows.
const QString kSymbolStandIn = QStringLiteral("OpenSymbol");

// A font pattern may carry several family names; `index` picks one. The result is empty when there
// is none at that index or the name is null.
QString familyOf(FcPattern* pattern, int index = 0) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, index, &name) != FcResultMatch || !name) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

}  // namespace

// An empty pattern lists every font, and the object set limits each result to its family names.
FontMatch::FontMatch() {
    FcPattern* all = FcPatternCreate();
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, all, family)) {
        for (int i = 0; i < fonts->nfont; ++i)
            for (int n = 0;; ++n) {
                const QString name = familyOf(fonts->fonts[i], n);
                if (name.isEmpty()) break;
                installed_.insert(name.toLower());
            }
        // fontconfig hands ownership of the list, the object set and the pattern to the caller, so
        // each is destroyed here.
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(family);
    FcPatternDestroy(all);
}

// Applies the configured substitutions and default values before matching, as an ordinary
// fontconfig lookup does, so the result is the family fontconfig would actually choose. The result
// is empty when nothing matches.
QString FontMatch::fallbackFor(const QString& family) const {
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    QString found;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        found = familyOf(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The order of checks decides the kind. An installed family wins over the replacement table, so a
// present Segoe UI stays Exact; the table wins over the symbol list, so Symbol takes the table's
// entry.
FontUse FontMatch::use(const QString& family) const {
    const QString name = family.trimmed();
    // The office's own bullets name its symbol font by its former name.
    if (name.compare(QStringLiteral("StarSymbol"), Qt::CaseInsensitive) == 0)
        return {name, kSymbolStandIn, FontUse::Kind::Exact};
    // installed_ holds lower-case names, so the name is folded before the lookup.
    if (installed_.contains(name.toLower())) return {name, name, FontUse::Kind::Exact};
    for (const auto& [font, replacement] : FontReplacements())
        if (font.compare(name, Qt::CaseInsensitive) == 0)
            return {name, replacement, FontUse::Kind::Replaced};
    if (IsSymbolFamily(name)) return {name, kSymbolStandIn, FontUse::Kind::Replaced};
    // The fontconfig match runs only after every cheaper rule has missed.
    const QString found = fallbackFor(name);
    // Example: Arial is not installed and fontconfig answers Liberation Sans. That is in Arial's
    // twin list, so the use is MetricCompatible. Had it answered DejaVu Sans, the loop would find
    // no twin and the use would be Fallback.
    for (const auto& [font, twins] : metricTwins())
        if (font.compare(name, Qt::CaseInsensitive) == 0 &&
            twins.contains(found, Qt::CaseInsensitive))
            return {name, found, FontUse::Kind::MetricCompatible};
    // `found` is empty when fontconfig matched nothing.
    return {name, found, FontUse::Kind::Fallback};
}

}  // namespace slidevane
