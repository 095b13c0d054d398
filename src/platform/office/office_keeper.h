#pragma once

#include <sys/types.h>

namespace slidevane {

// Nothing an office starts may outlive the program, however the program ends (its last line,
// _exit, a crash, SIGKILL) and whatever ends the office. A death signal alone does not promise
// that: it belongs to the thread that forked, and bubblewrap, while it sets its sandbox up,
// neither keeps the one it was given nor has set its own yet, so a sandbox whose program (or
// starter) ended in its first milliseconds ran on for good.
//
// So every office runs below a keeper: a process forked from the program, which starts the office
// and outlives it by a moment. The keeper is a child subreaper, so whatever the office leaves
// behind (a sandbox whose starter was killed, a helper it started) becomes its child; it holds
// the read end of a lifeline pipe whose only write end is the program's. When the office's
// process ends, or the lifeline closes (the program ended it, or the program ended), the keeper
// kills with SIGKILL every process left below it, reaps them, and ends as the office's process
// ended (its exit code, or its signal), so that the program reads the office's end from it.
// Everything here runs between fork and _exit: async-signal-safe calls only, nothing allocated.

// What the keeper reports to the program through the report pipe.
struct KeeperReport {
    enum Kind : int { Started = 1, ExecFailed = 2, ForkFailed = 3 };
    int kind;
    int value;  // Started: the office's process id; otherwise the errno
};

// How the office's process is started: what execve gets, and the descriptors it starts with
// (standard streams on `devNull`; `input`, when not -1, becomes its descriptor 3).
struct OfficeExec {
    char* const* argv;
    char* const* envp;
    int devNull;
    int input;
};

// In the keeper, just forked: starts the office, tells the program its id (or why it could not
// be started) on `report`, keeps it until it ends or `lifeline` closes, and ends. Every other
// descriptor of the program's is closed.
[[noreturn]] void KeepOffice(const OfficeExec& exec, int lifeline, int report);

}  // namespace slidevane
