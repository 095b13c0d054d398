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

// The desktop folder followed by one separator; Failure 5 when the desktop has no folder.
QString DesktopFolderPath();

}  // namespace slidevane
