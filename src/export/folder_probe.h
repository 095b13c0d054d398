#pragma once

#include <QString>
#include <QtGlobal>

namespace slidevane {

// Whether files can be made in `folder` now, found by making one: a hidden file of the
// program's own is created there (and, with `room`, that many bytes are set aside for it), then
// removed. Returns 0 when that worked, else the system's error number (EROFS, EACCES, ENOSPC,
// ENOENT ...). Permission bits are not read: they do not tell a read-only file system, nor
// what root may do.
int FolderWriteError(const QString& folder, qint64 room = 0);

// Why no image can be saved into the output folder `folder`, for the user: empty when a file
// can be made there.
QString OutputFolderRefusal(const QString& folder);

}  // namespace slidevane
