#pragma once

#include <QString>

#include <sys/types.h>
#include <unistd.h>

namespace slidevane {

// Where the office keeps the socket of the pipe it accepts on: LibreOffice's pipes are files
// "OSL_PIPE_<user id>_<pipe name>" in /tmp.
QString OfficePipePath(const QString& pipeName, const QString& folder = QStringLiteral("/tmp"));

// A sandboxed office makes its pipe's socket in `socketFolder`, where the program's side of UNO
// does not look: a symbolic link at OfficePipePath leads there. False when it cannot be made.
bool LinkOfficePipe(const QString& pipeName, const QString& socketFolder,
                    const QString& folder = QStringLiteral("/tmp"));

// An office that was killed leaves its pipe's socket (or the link to it) behind. Removes those of
// the program's own offices whose program has ended (the pipe name carries the program's process
// id); answers how many went. Pipes of running copies of the program and of other software stay.
int RemoveStaleOfficePipes(uid_t user, const QString& folder = QStringLiteral("/tmp"));

}  // namespace slidevane
