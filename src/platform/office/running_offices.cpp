/*
 * Answers questions about other processes by reading their status files under a /proc-style root,
 * or by sending a null signal. readStatus turns one status file into a ProcessStatus. descendants
 * reads every numeric entry of the root once, maps each parent to its children, and walks that map
 * down from the ancestor; both FindOfficeBelow and FindProcessesBelow build on it. Every call
 * reads anew, and nothing is kept between calls.
 */
#include "platform/office/running_offices.h"

#include "platform/office/proc_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMultiHash>

#include <utility>

#include <cerrno>
#include <csignal>

namespace slidevane {

namespace {

// One process's status as read; read stays false and parent stays -1 when the file could not be
// read.
struct ProcessStatus {
    bool read = false;
    QByteArray name;
    bool ended = false;    // a zombie, or dead
    bool stopped = false;  // by a signal (SIGSTOP, SIGTSTP) or a debugger
    qint64 parent = -1;
};

ProcessStatus readStatus(const QString& path) {
    ProcessStatus status;
    const ProcFile file(QFile::encodeName(path).toStdString());
    if (file.empty()) return status;
    status.read = true;
    if (const auto name = file.field("Name")) status.name = QByteArray(name->data(), name->size());
    if (const auto state = file.word("State")) {
        // Z is a zombie and X a dead process; T is stopped by a signal and t is stopped under
        // tracing.
        status.ended = *state == "Z" || *state == "X";
        status.stopped = *state == "T" || *state == "t";
    }
    if (const auto parent = file.number("PPid")) status.parent = *parent;
    return status;
}

// The processes of a /proc-style `processRoot` that run below `ancestor`, nearest first, and
// which of them are offices.
QList<std::pair<qint64, bool>> descendants(const QString& processRoot, qint64 ancestor) {
    // Below 0 and 1 lies every process of the machine.
    if (ancestor <= 1) return {};
    const QDir root(processRoot);
    QMultiHash<qint64, qint64> children;
    QHash<qint64, bool> isOffice;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        const ProcessStatus status = readStatus(root.filePath(entry + QStringLiteral("/status")));
        // Unreadable entries and ended processes are left out, so neither they nor anything
        // reached only through them is reported.
        if (status.parent < 0 || status.ended) continue;
        children.insert(status.parent, pid);
        isOffice.insert(pid, status.name == "soffice.bin");
    }
    QList<std::pair<qint64, bool>> found;
    QList<qint64> pending{ancestor};
    // pending grows while it is walked, so each process comes after its parent; the contains check
    // adds a pid met twice only once. For example, ancestor 100 with child 200, whose child is
    // office 300, gives {200,false} then {300,true}.
    for (qsizetype next = 0; next < pending.size(); ++next) {
        for (const qint64 child : children.values(pending[next])) {
            if (pending.contains(child)) continue;
            pending << child;
            found.append({child, isOffice.value(child)});
        }
    }
    return found;
}

}  // namespace

qint64 FindOfficeBelow(const QString& processRoot, qint64 ancestor) {
    for (const auto& [pid, office] : descendants(processRoot, ancestor)) {
        if (office) return pid;
    }
    return 0;
}

QList<qint64> FindProcessesBelow(const QString& processRoot, qint64 ancestor) {
    QList<qint64> found;
    for (const auto& process : descendants(processRoot, ancestor)) found.append(process.first);
    return found;
}

bool ProcessRuns(qint64 pid) {
    // Signal 0 only checks that the pid exists. errno is read only when kill failed, and EPERM
    // means the process exists but belongs to someone else.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool ProcessEnded(const QString& processRoot, qint64 pid) {
    const ProcessStatus status =
        readStatus(QDir(processRoot).filePath(QStringLiteral("%1/status").arg(pid)));
    return !status.read || status.ended;
}

bool ProcessStopped(const QString& processRoot, qint64 pid) {
    return pid > 0 &&
           readStatus(QDir(processRoot).filePath(QStringLiteral("%1/status").arg(pid))).stopped;
}

}  // namespace slidevane
