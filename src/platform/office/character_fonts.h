#pragma once

#include <QList>
#include <QString>

namespace slidevane {

// The family of an installed font that draws `character`, as fontconfig ranks them for the
// default sans-serif face; empty when none does.
QString FamilyWithCharacter(char32_t character);
// The same for a font that draws every one of `characters`.
QString FamilyWithCharacters(const QList<char32_t>& characters);

}  // namespace slidevane
