#include "support/process_ended.h"

#include <QFile>

namespace slidevane::testing {

bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // The state follows the command name, which is in parentheses and may hold anything.
    const QByteArray line = stat.readAll();
    const qsizetype after = line.lastIndexOf(')');
    return after < 0 || after + 2 >= line.size() || line[after + 2] == 'Z' ||
           line[after + 2] == 'X';
}

}  // namespace slidevane::testing
