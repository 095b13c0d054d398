#pragma once

#include <QByteArray>
#include <QString>

namespace slidevane {

// The text after the last separator ("/"); the whole path when it has none.
QString FileNameFromPath(const QString& path);

// Collapses doubled separators; a path that starts with separators keeps exactly one.
QString NormalizePath(const QString& path);

// A folder path without its trailing separators; the root keeps its one.
QString WithoutTrailingSeparators(const QString& folder);

// A folder's path as the front of the names of files inside it: doubled separators and "."
// parts go, and it ends in exactly one separator, however it was written ("" stays ""). ".."
// parts stay as they are: the system resolves them, through links too, as it did when the
// folder was found to exist.
QString FolderPrefix(const QString& folder);

// File names on Linux are bytes, not text. A path's bytes as text: valid UTF-8 is read as such,
// every byte that is not part of valid UTF-8 becomes one lone surrogate U+DC80..U+DCFF, so that
// PathBytes gives the same bytes back. Use these two wherever a path meets the file system.
QString PathFromBytes(const QByteArray& bytes);
QByteArray PathBytes(const QString& path);

// The path as a message shows it: bytes that are not text appear as U+FFFD.
QString DisplayPath(const QString& path);

}  // namespace slidevane
