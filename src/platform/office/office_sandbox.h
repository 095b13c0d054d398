#pragma once

#include "platform/office/office_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

namespace slidevane {

// Runs the office inside bubblewrap, since the decks it opens come from anywhere: a read-only
// view of the file system, its own /dev and /proc, its own network (even the loopback is its
// own), process, IPC and UTS namespaces, no capabilities, a session of its own, and write
// access only to the folders it is given. It may not connect to any socket either: a Unix
// socket on a read-only file system still takes connections (the session's services, the
// user's own office), and the office only ever accepts them on its pipe. It is killed when the
// process that started it ends.
// Whether bubblewrap can be used is learnt once, by a trial run, when first asked; where it
// cannot, the office runs as it is and one line on standard error says so.
class OfficeSandbox {
  public:
    using Warning = OfficeWarning;

    // `enabled` false: offices run unsandboxed, and nothing is said. `bubblewrap`: the bwrap
    // program; empty looks for "bwrap" on the search path. `warn` takes the one line (default:
    // standard error).
    explicit OfficeSandbox(bool enabled, QString bubblewrap = {}, Warning warn = {});

    // Whether offices run sandboxed; the first call makes the trial run (the others wait for
    // it). From any thread. The rest is read-only once made.
    bool active();

    struct Command {
        QString program;
        QStringList arguments;
        QByteArray descriptor3;  // what the program reads from its descriptor 3
    };
    // The command that runs the office `program` with `arguments` in the sandbox. Only the
    // folders `writable` (which must exist) may be written to; the office's pipes go into
    // `socketFolder`, one of them, where the program reaches them through LinkOfficePipe.
    Command wrap(const QString& program, const QStringList& arguments, const QStringList& writable,
                 const QString& socketFolder) const;

    // Whether a sandboxed office reaches the file at `path` (absolute, as bytes) as this
    // program does: every step on the way to it, through symbolic links too, lies in a folder
    // the sandbox shows from the machine at the same place. False for what lies under the
    // sandbox's own /dev, /proc and /run (but /run/media and the like), and for what does not
    // exist. The folders given to wrap() as writable are not counted.
    bool sees(const QByteArray& path) const;

  private:
    // One mount of the sandbox's view, in the order bubblewrap makes them: a later one hides
    // what an earlier one showed at and below its target.
    struct Mount {
        QString option;
        QString source;  // empty: a file system of the sandbox's own
        QString target;
    };
    std::vector<Mount> mounts() const;
    QStringList isolation(bool filtered) const;
    void probe();  // under probeMutex_

    // Set at construction, then read-only.
    const bool enabled_;
    QString bubblewrap_;
    const Warning warn_;
    // Offices may be started from any thread; the trial runs once, for the first that asks.
    std::mutex probeMutex_;
    std::optional<bool> usable_;  // Guarded by probeMutex_
};

}  // namespace slidevane
