#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

namespace slidevane {

// Marks the program's own offices (their profile folder and pipe name), so that an office
// started by any copy of the program is never taken for one the user runs.
inline constexpr char kOwnOfficeMarker[] = "slidevane-office-";

// The office process (soffice.bin) among the descendants of `ancestor`, read from a
// /proc-style `processRoot`: a sandboxed office runs a few levels below the process the
// program started. 0 when there is none.
qint64 FindOfficeBelow(const QString& processRoot, qint64 ancestor);

// Every process below `ancestor` (a sandbox's own processes and the office), read the same way.
QList<qint64> FindProcessesBelow(const QString& processRoot, qint64 ancestor);

// Whether a process with this id runs (one of another user's counts).
bool ProcessRuns(qint64 pid);

// Whether the process `pid`, which need not be the program's child, has ended: gone, or a zombie
// nobody has reaped yet.
bool ProcessEnded(const QString& processRoot, qint64 pid);

// Whether the process `pid` is stopped, by a signal (SIGSTOP, as a debugger or a frozen session
// sends) or under a debugger: it answers nothing until it is let go.
bool ProcessStopped(const QString& processRoot, qint64 pid);

}  // namespace slidevane
