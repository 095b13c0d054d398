/*
 * Picks the folder that holds the office's profile. A kept profile, either the given one or one
 * under the cache location, is used, with the suffix added, only when its parent folder can be
 * made, its lock can be taken at once, and it is a writable folder. Otherwise a fresh profile
 * inside the given folder is used, and an unusable kept profile is warned about once per object.
 * `ProfileMayBeAtFault` tells from a failed start whether the profile could be the cause.
 */
#include "platform/office/office_profiles.h"

#include "common/paths.h"
#include "platform/office/running_offices.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

// Why the office could not keep its profile in `folder`; empty when it can. The office must be
// able to make it and write in it, whoever the program runs as (access() says yes to root).
QString profileFolderProblem(const QString& folder) {
    // An existing path must be a folder; a missing one is made with all its parents.
    const QByteArray bytes = PathBytes(folder);
    struct stat status {};
    if (::stat(bytes.constData(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) return QStringLiteral("it is not a folder");
    } else if (!QDir().mkpath(folder)) {
        return QStringLiteral("it cannot be made");
    }
    // A real file is created, then removed at once; `O_TRUNC` reuses a probe left behind by an
    // earlier run.
    const QByteArray probe = bytes + "/.slidevane-write-test";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return QStringLiteral("it is not writable");
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

}  // namespace

// A timeout always blames the profile and running out of memory never does; otherwise a start that
// never ended, or ended with signal 0, may be the profile's fault, while one ended by signal 11 is
// not.
bool ProfileMayBeAtFault(const FailedStart& start) {
    switch (start.endedBy) {
        case OfficeWatchdog::Reason::TimedOut:
            return true;
        case OfficeWatchdog::Reason::OutOfMemory:
            return false;
        case OfficeWatchdog::Reason::None:
            break;
    }
    return !start.ended || start.signal == 0;
}

// An empty warning callback falls back to `WarnOnStandardError`.
OfficeProfiles::OfficeProfiles(QString keptProfile, OfficeWarning warn)
    : keptProfile_(std::move(keptProfile)),
      warn_(warn ? std::move(warn) : OfficeWarning(WarnOnStandardError)) {}

QString OfficeProfiles::choose(const QString& suffix, const QString& folder,
                               std::unique_ptr<QLockFile>& lock) {
    QString kept = keptProfile_;
    // With no kept profile given and no cache location, the profile is always fresh.
    if (kept.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!cache.isEmpty()) kept = cache + QStringLiteral("/office-profile");
    }
    if (kept.isEmpty()) return fresh(folder, suffix);
    // The same suffix goes on both the kept and the fresh path.
    kept += suffix;
    if (!QDir().mkpath(QFileInfo(kept).absolutePath())) {
        giveUp(kept, QStringLiteral("its folder cannot be made"));
        return fresh(folder, suffix);
    }
    auto candidate = std::make_unique<QLockFile>(kept + QStringLiteral(".lock"));
    // Only a lock whose program has ended is stale, however long the other copy runs.
    candidate->setStaleLockTime(0);
    // `tryLock(0)` does not wait for another holder.
    if (!candidate->tryLock(0)) {
        // Another copy of the program using it is no fault of the profile's.
        qint64 holder = 0;
        QString host;
        QString application;
        const bool known = candidate->getLockInfo(&holder, &host, &application);
        // A holder that is known and still running makes the fresh profile silent; an unknown or
        // ended holder means the lock itself is at fault.
        if (!(known && ProcessRuns(holder))) {
            giveUp(kept, candidate->error() == QLockFile::LockFailedError
                             ? QStringLiteral("its lock cannot be taken over")
                             : QStringLiteral("its lock cannot be made"));
        }
        return fresh(folder, suffix);
    }
    // The folder is checked only while its lock is held.
    if (const QString problem = profileFolderProblem(kept); !problem.isEmpty()) {
        giveUp(kept, problem);
        return fresh(folder, suffix);
    }
    // `lock` is set only on this path; every fresh profile leaves it as it was.
    lock = std::move(candidate);
    return kept;
}

QString OfficeProfiles::fresh(const QString& folder, const QString& suffix) {
    return folder + QStringLiteral("/profile") + suffix;
}

void OfficeProfiles::giveUp(const QString& kept, const QString& reason) {
    // Only the first problem is reported, whatever later calls run into.
    if (warned_) return;
    warned_ = true;
    warn_(QStringLiteral("Slidevane: the kept office profile %1 cannot be used: %2. This run uses "
                         "a fresh profile of its own, which starts slower.")
              .arg(DisplayPath(kept), reason));
}

}  // namespace slidevane
