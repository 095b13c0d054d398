/*
 * Reads process state from /proc. `processEnded` treats an unreadable stat file as a process that
 * is gone, and otherwise checks the state letter for zombie or dead. `EndedProcess` forks a child
 * that exits at once and reaps it, giving a pid known to have ended. `ProcessIds` lists the
 * numeric entries of /proc.
 */
#include "support/process_ended.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

namespace slidevane::testing {

bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // The state follows the command name, which is in parentheses and may hold anything.
    const QByteArray line = stat.readAll();
    // For the line "1234 (a) b) Z 1", the last ')' is the one after b, at index 10, so the state
    // letter is at index 12: 'Z'.
    const qsizetype after = line.lastIndexOf(')');
    // A line too short or without ')' also counts as ended.
    return after < 0 || after + 2 >= line.size() || line[after + 2] == 'Z' ||
           line[after + 2] == 'X';
}

qint64 EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QList<qint64> ProcessIds() {
    QList<qint64> ids;
    for (const QString& entry :
         QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric) ids << pid;
    }
    return ids;
}

}  // namespace slidevane::testing
