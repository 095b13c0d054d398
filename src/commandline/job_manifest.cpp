#include "commandline/job_manifest.h"

#include "common/failure.h"
#include "common/paths.h"
#include "export/folder_probe.h"
#include "export/output_file.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace slidevane {

namespace {

// The folder a file is made in: the part before its last "/"; "." for a bare name.
QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

// The reason in a failure of OutputFile, which speaks of an image: the part in brackets.
QString reasonOf(const Failure& failure) {
    static const QRegularExpression bracketed(QStringLiteral("\\((.*)\\)$"));
    const QRegularExpressionMatch match = bracketed.match(failure.description());
    return match.hasMatch() ? match.captured(1) : failure.description();
}

}  // namespace

std::optional<QString> JobManifest::problem() const {
    if (path_.isEmpty() || path_.endsWith(QLatin1Char('/')))
        return QStringLiteral("--manifest needs a file, not a folder");
    const QString shown = DisplayPath(path_);
    struct stat status {};
    if (::lstat(PathBytes(path_).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return QStringLiteral("the manifest \"%1\" is a folder").arg(shown);
        if (!S_ISREG(status.st_mode))
            return QStringLiteral(
                       "the manifest \"%1\" is not a regular file; only one is "
                       "replaced")
                .arg(shown);
    }
    const QString folder = folderOf(path_);
    struct stat folderStatus {};
    if (::stat(PathBytes(folder).constData(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode))
        return QStringLiteral("the folder of the manifest \"%1\" does not exist").arg(shown);
    if (const int error = FolderWriteError(folder); error != 0)
        return QStringLiteral("the manifest \"%1\" cannot be written: %2")
            .arg(shown, QString::fromLocal8Bit(std::strerror(error)));
    return std::nullopt;
}

void JobManifest::begin(const ManifestHeader& header) {
    const std::lock_guard lock(mutex_);
    begun_ = true;
    header_ = header;
}

void JobManifest::addDeck(const ManifestDeck& deck) {
    // Made outside the lock: a signal's writer waits only for the append.
    const QJsonObject object = ManifestDeckJson(deck);
    const std::lock_guard lock(mutex_);
    decks_.append(object);
}

void JobManifest::setSummary(const ManifestSummary& summary) {
    const std::lock_guard lock(mutex_);
    summary_ = summary;
}

int JobManifest::finish(int status, const std::function<void(const QString&)>& writeLine) {
    const std::lock_guard lock(mutex_);
    if (const std::optional<QString> problem = writeLocked(true)) {
        writeLine(QStringLiteral("slidevane: the manifest \"%1\" was not written: %2.")
                      .arg(DisplayPath(path_), *problem));
        return status == 0 ? 1 : status;
    }
    return status;
}

void JobManifest::writeStopped() {
    const std::lock_guard lock(mutex_);
    // The program is ending: there is no one to tell of a failure.
    writeLocked(false);
}

std::optional<QString> JobManifest::writeLocked(bool complete) {
    if (!begun_ || written_) return std::nullopt;
    written_ = true;
    // What stood at the path may have changed since the job began.
    struct stat status {};
    if (::lstat(PathBytes(path_).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return QStringLiteral("\"%1\" is no longer a regular file").arg(DisplayPath(path_));
    try {
        OutputFile::Write(path_, ManifestDocument(header_, decks_, summary_, complete));
    } catch (const Failure& failure) {
        return reasonOf(failure);
    }
    return std::nullopt;
}

}  // namespace slidevane
