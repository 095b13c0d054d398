#pragma once

#include <QString>

namespace slidevane {

// The family of an installed font that draws `character`, as fontconfig ranks them for the
// default sans-serif face; empty when none does.
QString FamilyWithCharacter(char32_t character);

}  // namespace slidevane
