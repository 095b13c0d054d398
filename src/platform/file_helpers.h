#pragma once

#include <QString>

#include <optional>

namespace slidevane {

class EventLoop;
class FileSystem;

// True for a folder, false for anything else that exists, no value when the path cannot be
// read at all. Never fails.
std::optional<bool> FolderExists(FileSystem& fs, const QString& path);

// Whether a file or folder is present. Never fails.
bool PathExists(FileSystem& fs, const QString& path);

// Deletes a temporary file after yielding to the event loop; read-only files go too.
// Never fails and reports nothing.
void DeleteFileQuietly(FileSystem& fs, EventLoop& events, const QString& path);
void DeleteFileForced(FileSystem& fs, const QString& path);

// Shell folder number of the desktop.
constexpr qint32 kDesktopFolder = 0;

// The folder's path followed by a zero character and blanks up to 512 characters.
QString SpecialFolderPath(qint32 folder);

// The desktop folder followed by one separator; `raw` receives the special folder text.
QString DesktopFolderPath(QString& raw);

}  // namespace slidevane
