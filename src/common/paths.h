#pragma once

#include <QString>

namespace slidevane {

// The text after the last separator ("/"); the whole path when it has none.
QString FileNameFromPath(const QString& path);

// Collapses doubled separators; a path that starts with separators keeps exactly one.
QString NormalizePath(const QString& path);

// A folder path without its trailing separators; the root keeps its one.
QString WithoutTrailingSeparators(const QString& folder);

}  // namespace slidevane
