/*
 * Asks fontconfig for installed families that cover a set of characters. The search starts from
 * the configured sans-serif face, and the first family in fontconfig's ranking that covers every
 * character and is not a symbol font is chosen.
 */
#include "platform/office/character_fonts.h"

#include "platform/office/symbol_families.h"

#include <fontconfig/fontconfig.h>

namespace slidevane {

QString FamilyWithCharacter(char32_t character) {
    return FamilyWithCharacters({character});
}

QString FamilyWithCharacters(const QList<char32_t>& characters) {
    // An empty list gives an empty family without calling fontconfig.
    if (characters.isEmpty()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    for (const char32_t character : characters) FcCharSetAddChar(wanted, FcChar32(character));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    QString family;
    // FcTrue trims fonts that add no coverage to those ranked before them; the loop stops at the
    // first family that passes.
    if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result)) {
        for (int i = 0; i < fonts->nfont && family.isEmpty(); ++i) {
            FcCharSet* has = nullptr;
            FcChar8* name = nullptr;
            // FcCharSetSubtractCount counts the wanted characters the font lacks, so any nonzero
            // count skips it.
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                FcCharSetSubtractCount(wanted, has) != 0 ||
                FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name)
                continue;
            // A symbol font's glyphs sit at its own codes, not at the character.
            const QString candidate = QString::fromUtf8(reinterpret_cast<const char*>(name));
            if (!IsSymbolFamily(candidate)) family = candidate;
        }
        FcFontSetDestroy(fonts);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return family;
}

}  // namespace slidevane
