#pragma once

#include <QString>

namespace slidevane {

// Where the optional look-and-feel files live, relative to the program folder.
inline const QString kSkinFile = QStringLiteral("/x/o.cjs");

}  // namespace slidevane
