#include "platform/office/running_offices.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMultiHash>

#include <utility>

namespace slidevane {

namespace {

struct ProcessStatus {
    QByteArray name;
    bool zombie = false;
    qint64 parent = -1;
};

ProcessStatus readStatus(const QString& path) {
    ProcessStatus status;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return status;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        const QByteArray key = line.left(colon);
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        if (fields.isEmpty()) continue;
        bool ok = false;
        if (key == "Name") {
            status.name = line.mid(colon + 1).trimmed();
        } else if (key == "State") {
            status.zombie = fields.first() == "Z" || fields.first() == "X";
        } else if (key == "PPid") {
            const qint64 value = fields.first().toLongLong(&ok);
            if (ok) status.parent = value;
        }
    }
    return status;
}

}  // namespace

namespace {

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
        if (status.parent < 0 || status.zombie) continue;
        children.insert(status.parent, pid);
        isOffice.insert(pid, status.name == "soffice.bin");
    }
    QList<std::pair<qint64, bool>> found;
    QList<qint64> pending{ancestor};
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

qint64 findOfficeBelow(const QString& processRoot, qint64 ancestor) {
    for (const auto& [pid, office] : descendants(processRoot, ancestor)) {
        if (office) return pid;
    }
    return 0;
}

QList<qint64> findProcessesBelow(const QString& processRoot, qint64 ancestor) {
    QList<qint64> found;
    for (const auto& process : descendants(processRoot, ancestor)) found.append(process.first);
    return found;
}

}  // namespace slidevane
