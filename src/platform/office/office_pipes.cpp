/*
 * Names, links and cleans up the socket files of the offices' accept pipes. A pipe's path is the
 * folder plus "OSL_PIPE_<uid>_" plus the pipe name. LinkOfficePipe makes that name in one folder a
 * symbolic link to the same name in the socket folder. RemoveStaleOfficePipes deletes the marked
 * sockets and links whose embedded program id no longer runs, and returns how many it removed.
 */
#include "platform/office/office_pipes.h"

#include "platform/office/running_offices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

QString prefix(uid_t user) {
    return QStringLiteral("OSL_PIPE_%1_").arg(user);
}

}  // namespace

QString OfficePipePath(const QString& pipeName, const QString& folder) {
    return QDir(folder).filePath(prefix(::getuid()) + pipeName);
}

bool LinkOfficePipe(const QString& pipeName, const QString& socketFolder, const QString& folder) {
    const QString link = OfficePipePath(pipeName, folder);
    // False when the link cannot be created, for instance when the name already exists.
    return QFile::link(OfficePipePath(pipeName, socketFolder), link);
}

int RemoveStaleOfficePipes(uid_t user, const QString& folder) {
    // Captures the program's process id from names of the form OfficeLaunch::make gives: marker,
    // decimal id, a dash, hex digits.
    const QRegularExpression own(
        QStringLiteral("^%1%2(\\d+)-[0-9a-f]+$")
            .arg(QRegularExpression::escape(prefix(user)),
                 QRegularExpression::escape(QLatin1String(kOwnOfficeMarker))));
    int removed = 0;
    const QStringList names =
        QDir(folder).entryList({prefix(user) + QLatin1String(kOwnOfficeMarker) + QLatin1Char('*')},
                               QDir::System | QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = own.match(name);
        if (!match.hasMatch()) continue;
        bool number = false;
        const qint64 program = match.captured(1).toLongLong(&number);
        // Skips ids that do not parse, are not positive, or whose program ProcessRuns reports as
        // running.
        if (!number || program <= 0 || ProcessRuns(program)) continue;
        const QString path = QDir(folder).filePath(name);
        // Only sockets and the links to them: anything else of that name is not the office's.
        struct stat status {};
        // lstat judges a link itself and not its target, so a link whose socket is already gone is
        // still removed.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 ||
            !(S_ISSOCK(status.st_mode) || S_ISLNK(status.st_mode)))
            continue;
        if (QFile::remove(path)) ++removed;
    }
    return removed;
}

}  // namespace slidevane
