#include "platform/office/office_host.h"

#include "common/failure.h"
#include "common/paths.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_pipes.h"
#include "platform/office/office_prefetch.h"
#include "platform/office/office_presentation.h"
#include "platform/office/running_offices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidevane {

namespace {

// Slides the second office draws ahead wait in memory up to this many bytes (a presentation at
// 96 dpi: about two dozen slides); one slide is drawn whatever its size.
constexpr qint64 kAheadPictureBudget = qint64(64) << 20;

// Killed offices have ended well within this; their folder goes only then.
constexpr std::chrono::milliseconds kAbandonWait{500};

void writeToStandardError(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Whether a process with this id runs (one of another user counts).
bool processRuns(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Why the office could not keep its profile in `folder`; empty when it can. The office must be
// able to make it and write in it, whoever the program runs as (access() says yes to root).
QString profileFolderProblem(const QString& folder) {
    const QByteArray bytes = PathBytes(folder);
    struct stat status {};
    if (::stat(bytes.constData(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) return QStringLiteral("it is not a folder");
    } else if (!QDir().mkpath(folder)) {
        return QStringLiteral("it cannot be made");
    }
    const QByteArray probe = bytes + "/.slidevane-write-test";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return QStringLiteral("it is not writable");
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

// A write to an office that has just been killed (over its UNO pipe, or the sandbox's filter
// on its way in) must fail like any call into a dead office, not end the program with SIGPIPE.
// A handler someone else set stays.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

OfficeHost::OfficeHost(Clipboard& clipboard, OfficeSettings settings)
    : clipboard_(clipboard),
      settings_(std::move(settings)),
      sandbox_(settings_.sandbox, settings_.bubblewrap, settings_.warn) {
    if (settings_.program.isEmpty()) settings_.program = findOfficeProgram();
    IgnoreBrokenPipes();
    // Offices of earlier runs that were killed left their pipes and folders behind.
    RemoveStaleOfficePipes(::getuid());
    PrivateFolder::RemoveAbandoned(QDir::tempPath(), QLatin1String(kOwnOfficeMarker));
    // Without an event loop there is no idle shutdown; the office then ends with the engine.
    if (QCoreApplication::instance()) {
        idleTimer_ = std::make_unique<QTimer>();
        idleTimer_->setSingleShot(true);
        QObject::connect(idleTimer_.get(), &QTimer::timeout, idleTimer_.get(), [this] {
            if (sessions_ == 0) shutdownOffice();
        });
    }
}

OfficeHost::~OfficeHost() {
    close();
    if (const css::uno::Reference<css::lang::XComponent> local{local_, css::uno::UNO_QUERY};
        local.is()) {
        try {
            local->dispose();
        } catch (const css::uno::Exception&) {
        }
    }
}

std::shared_ptr<OfficeConnection> OfficeHost::connection() {
    if (closed_ || abandoned_) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: the office engine has ended."));
    }
    // A start that failed in the background is made again below, where its failure shows.
    adoptWarmedOffice();
    if (office_ && office_->isAlive()) return office_;
    endMainOffice();

    prepareStart();
    const auto startOffice = [this](const QString& profile) {
        std::shared_ptr<OfficeConnection> office = newConnection(profile);
        office->start();
        return office;
    };
    try {
        office_ = startOffice(profile_);
    } catch (const Failure& first) {
        if (!profileLock_ || abandoned_) throw;
        // A kept profile the office cannot start with (damaged, say) is set up anew.
        QString problem =
            QStringLiteral("the office stops at start-up with it (%1), and it cannot be removed")
                .arg(first.description());
        if (QDir(profile_).removeRecursively()) {
            try {
                office_ = startOffice(profile_);
                return office_;
            } catch (const Failure& again) {
                problem = QStringLiteral("the office stops at start-up with it (%1)")
                              .arg(again.description());
            }
        }
        // Nor that: this run has a fresh one of its own. Should the office not start with that
        // either, the profile was not what stopped it, and that start's failure tells why.
        office_ = startOffice(freshProfile(QString()));
        const QString kept = profile_;
        profile_ = freshProfile(QString());
        profileLock_.reset();
        warnAboutProfile(kept, problem);
    }
    return office_;
}

void OfficeHost::warmUp() {
    keepWarm_ = true;
    if (idleTimer_) idleTimer_->stop();
    if (closed_ || abandoned_ || warming_.valid() || (office_ && office_->isAlive())) return;
    warmRestarts_ = 0;
    startWarming();
    // The second office gets ready too, so that the first job does not wait for it.
    if (officeCount() >= 2 && !spare_) {
        try {
            startSpare();
        } catch (const Failure&) {
            // A job starts it again when it needs it.
        }
    }
}

void OfficeHost::startWarming() {
    try {
        prepareStart();
        std::shared_ptr<OfficeConnection> office = newConnection(profile_);
        office->spawn();
        warmingOffice_ = office;
        warming_ = finishInBackground(office);
    } catch (const Failure&) {
        // Asked for an instance, the program learns why.
        warmingOffice_.reset();
    }
}

std::shared_future<OfficeHost::WarmStart> OfficeHost::finishInBackground(
    const std::shared_ptr<OfficeConnection>& office) {
    return std::async(std::launch::async,
                      [office, file = renderFile()] {
                          if (!office->finishStart()) return WarmStart::Again;
                          WarmUpDrawing(*office, file + QStringLiteral(".tif"));
                          return WarmStart::Started;
                      })
        .share();
}

OfficeHost::WarmStart OfficeHost::outcome(const std::shared_future<WarmStart>& start) {
    try {
        return start.get();
    } catch (...) {
        // Whatever went wrong, the office of that start is of no use.
        return WarmStart::Failed;
    }
}

void OfficeHost::adoptWarmedOffice() {
    if (std::shared_ptr<OfficeConnection> warmed = takeWarmedOffice()) {
        if (office_) office_->shutdown();
        office_ = std::move(warmed);
    }
}

std::shared_ptr<OfficeConnection> OfficeHost::takeWarmedOffice() {
    if (!warming_.valid()) return nullptr;
    const WarmStart result = outcome(warming_);
    warming_ = {};
    std::shared_ptr<OfficeConnection> warmed = std::move(warmingOffice_);
    return result == WarmStart::Started && warmed && warmed->isAlive() ? warmed : nullptr;
}

bool OfficeHost::warming() {
    if (!warming_.valid()) return false;
    if (warming_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
    // An office on a new profile ends at once to be started again; that start is made here,
    // on the program's thread, which the office must not outlive.
    if (outcome(warming_) != WarmStart::Again || closed_ || ++warmRestarts_ > kWarmRestarts)
        return false;
    warming_ = {};
    warmingOffice_.reset();
    startWarming();
    return warming_.valid();
}

void OfficeHost::prepareStart() {
    if (settings_.program.isEmpty() || !QFileInfo(settings_.program).isExecutable()) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: LibreOffice was not found."));
    }
    if (abandoned_) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: the office engine has ended."));
    }
    if (!folder_) {
        // Its name marks the office's pipes and processes as the program's own; its lock tells
        // a later start whether it was left behind.
        std::lock_guard lock(folderMutex_);
        folder_.emplace(QDir::tempPath(), QLatin1String(kOwnOfficeMarker));
        if (!folder_->isValid()) {
            const QString reason = folder_->errorString();
            folder_.reset();
            throw Failure(
                fail::CannotCreateObject,
                QStringLiteral("Cannot start the office: no temporary folder (%1).").arg(reason));
        }
        folderBytes_ = PathBytes(folder_->path());
    }
    if (!local_.is()) {
        try {
            local_ = bootstrapLocalUno(QStringLiteral(SLIDEVANE_OFFICE_PROGRAM_DIR));
        } catch (const cppu::BootstrapException& e) {
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start UNO: %1").arg(toQString(e.getMessage())));
        } catch (const css::uno::Exception& e) {
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start UNO: %1").arg(toQString(e.Message)));
        }
    }
    if (profile_.isEmpty()) profile_ = chooseProfile(QString(), profileLock_);
}

std::shared_ptr<OfficeConnection> OfficeHost::newConnection(const QString& profile) {
    return std::make_shared<OfficeConnection>(
        local_, watchdog_,
        OfficeConnection::Options{
            settings_.program,
            profile,
            folder_->path() + QStringLiteral("/office-%1").arg(++officesStarted_),
            settings_.startTimeout,
            settings_.callTimeout,
            &sandbox_,
            {folder_->path()}});
}

QString OfficeHost::chooseProfile(const QString& suffix, std::unique_ptr<QLockFile>& lock) {
    QString kept = settings_.keptProfile;
    if (kept.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!cache.isEmpty()) kept = cache + QStringLiteral("/office-profile");
    }
    if (kept.isEmpty()) return freshProfile(suffix);
    kept += suffix;
    if (!QDir().mkpath(QFileInfo(kept).absolutePath())) {
        warnAboutProfile(kept, QStringLiteral("its folder cannot be made"));
        return freshProfile(suffix);
    }
    auto candidate = std::make_unique<QLockFile>(kept + QStringLiteral(".lock"));
    // Only a lock whose program has ended is stale, however long the other copy runs.
    candidate->setStaleLockTime(0);
    if (!candidate->tryLock(0)) {
        // Another copy of the program using it is no fault of the profile's.
        qint64 holder = 0;
        QString host;
        QString application;
        const bool known = candidate->getLockInfo(&holder, &host, &application);
        if (!(known && processRuns(holder))) {
            warnAboutProfile(kept, candidate->error() == QLockFile::LockFailedError
                                       ? QStringLiteral("its lock cannot be taken over")
                                       : QStringLiteral("its lock cannot be made"));
        }
        return freshProfile(suffix);
    }
    if (const QString problem = profileFolderProblem(kept); !problem.isEmpty()) {
        warnAboutProfile(kept, problem);
        return freshProfile(suffix);
    }
    lock = std::move(candidate);
    return kept;
}

QString OfficeHost::freshProfile(const QString& suffix) const {
    return folder_->path() + QStringLiteral("/profile") + suffix;
}

void OfficeHost::warnAboutProfile(const QString& kept, const QString& reason) {
    if (profileWarned_) return;
    profileWarned_ = true;
    const QString line = QStringLiteral(
                             "Slidevane: the kept office profile %1 cannot be used: %2. This run "
                             "uses a fresh profile of its own, which starts slower.")
                             .arg(DisplayPath(kept), reason);
    if (settings_.warn)
        settings_.warn(line);
    else
        writeToStandardError(line);
}

void OfficeHost::shutdownOffice() {
    if (idleTimer_) idleTimer_->stop();
    // What was loaded ahead goes before the offices it was loaded in.
    prefetch_.reset();
    upcoming_.clear();
    // A start in the background finishes before its office is ended.
    if (spareStarting_.valid()) spareStarting_.wait();
    spareStarting_ = {};
    if (spare_) {
        const std::shared_ptr<OfficeConnection> spare = std::move(spare_);
        spare->shutdown();
    }
    endMainOffice();
}

void OfficeHost::startSpare() {
    prepareStart();
    if (spareProfile_.isEmpty())
        spareProfile_ = chooseProfile(QStringLiteral("-2"), spareProfileLock_);
    std::shared_ptr<OfficeConnection> spare = newConnection(spareProfile_);
    // Spawned here, on the program's thread, so that it dies with the program.
    spare->spawn();
    if (spareStarting_.valid()) spareStarting_.wait();
    if (spare_) spare_->shutdown();
    spare_ = spare;
    spareStarting_ = finishInBackground(spare);
}

void OfficeHost::endMainOffice() {
    if (const std::shared_ptr<OfficeConnection> warmed = takeWarmedOffice()) warmed->shutdown();
    if (!office_) return;
    // Instances may still hold the connection; it stays, dead, until they go.
    const std::shared_ptr<OfficeConnection> office = std::move(office_);
    office->shutdown();
}

int OfficeHost::officeCount() const {
    if (settings_.offices > 0) return std::min(settings_.offices, 2);
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

void OfficeHost::setResolution(double dotsPerInch) {
    // A presentation loaded ahead has its slides drawn at the old resolution.
    if (dotsPerInch != settings_.dotsPerInch) prefetch_.reset();
    settings_.dotsPerInch = dotsPerInch;
}

void OfficeHost::expect(const QStringList& paths, qint16 slide) {
    if (closed_ || officeCount() < 2) return;
    // A new job: whatever was loaded ahead for an earlier one is of no use unless it comes
    // first again.
    if (prefetch_ && (paths.isEmpty() || prefetch_->path() != paths.first())) prefetch_.reset();
    upcoming_.assign(paths.begin(), paths.end());
    upcomingSlide_ = slide;
    // An office the background start brought up serves as the main one from now on.
    if (warming_.valid() && !warming()) adoptWarmedOffice();
    prefetchNext(nullptr);
}

std::shared_ptr<OfficeDocument> OfficeHost::openPresentation(
    std::shared_ptr<OfficeConnection>& office, bool holdsNothing, const QString& path) {
    // The job has got this far: what it expected before this file is passed.
    if (const auto at = std::find(upcoming_.begin(), upcoming_.end(), path); at != upcoming_.end())
        upcoming_.erase(upcoming_.begin(), at + 1);
    std::shared_ptr<OfficeDocument> document;
    if (const std::unique_ptr<OfficePrefetch> prefetch = std::move(prefetch_);
        prefetch && prefetch->path() == path) {
        document = prefetch->take();
    }
    if (!document) {
        try {
            // An office that died while the instance held nothing open is replaced quietly.
            if (holdsNothing && !office->isAlive()) office = connection();
            document = loadPresentation(office, path);
        } catch (...) {
            prefetchNext(office.get());
            throw;
        }
    }
    prefetchNext(document->office.get());
    return document;
}

void OfficeHost::prefetchNext(const OfficeConnection* busy) {
    if (closed_ || prefetch_ || upcoming_.empty() || officeCount() < 2) return;
    std::shared_ptr<OfficeConnection> office;
    std::function<bool()> start;
    try {
        if (office_ && office_.get() != busy && office_->isAlive()) {
            office = office_;
        } else if (!spare_ || spare_.get() != busy) {
            // A start that has ended is judged by what the office is now.
            if (spareStarting_.valid() &&
                spareStarting_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                // A kept profile the second office could not start with is not tried again.
                if (outcome(spareStarting_) == WarmStart::Failed && spareProfileLock_ &&
                    !abandoned_) {
                    warnAboutProfile(spareProfile_,
                                     QStringLiteral("the office stops at start-up with it"));
                    spareProfile_ = freshProfile(QStringLiteral("-2"));
                    spareProfileLock_.reset();
                }
                spareStarting_ = {};
            }
            if (!spareStarting_.valid() && (!spare_ || !spare_->isAlive())) startSpare();
            office = spare_;
            if (spareStarting_.valid()) {
                start = [starting = spareStarting_] {
                    return outcome(starting) == WarmStart::Started;
                };
            }
        }
    } catch (const Failure&) {
        // No office to load ahead in: the presentation is loaded when it is opened.
        return;
    }
    if (!office) return;
    prefetch_ = std::make_unique<OfficePrefetch>(
        office, std::move(start),
        OfficePrefetch::Request{upcoming_.front(), upcomingSlide_, settings_.dotsPerInch,
                                renderFile(), kAheadPictureBudget});
}

void OfficeHost::close() {
    closed_ = true;
    shutdownOffice();
    // Instances still held (a job cut short by the end of the program) need none of it: the
    // drawn slides and the office's own temporary files go now, not when the last one goes.
    {
        std::lock_guard lock(folderMutex_);
        folder_.reset();
        folderBytes_.clear();
    }
    // The offices have ended; the kept profiles are free for the next copy of the program.
    profileLock_.reset();
    spareProfileLock_.reset();
}

void OfficeHost::abandon() {
    abandoned_ = true;
    watchdog_.killAll(kAbandonWait);
    // The program's thread may be closing the host meanwhile; the folder goes once either way.
    std::lock_guard lock(folderMutex_);
    PrivateFolder::RemoveTree(folderBytes_);
}

void OfficeHost::sessionStarted() {
    ++sessions_;
    if (idleTimer_) idleTimer_->stop();
}

void OfficeHost::sessionEnded() {
    if (sessions_ > 0) --sessions_;
    if (sessions_ == 0 && idleTimer_ && office_ && !keepWarm_)
        idleTimer_->start(settings_.idleShutdown);
}

qint64 OfficeHost::officeProcessId() const {
    return office_ && office_->isAlive() ? office_->processId() : 0;
}

QList<qint64> OfficeHost::officeProcessIds() const {
    QList<qint64> ids;
    for (const auto& office : {office_, spare_}) {
        if (office && office->isAlive()) ids.append(office->processId());
    }
    return ids;
}

QString OfficeHost::renderFile() {
    return folder_ ? folder_->path() + QStringLiteral("/slide-%1").arg(++renders_) : QString();
}

QString findOfficeProgram() {
    QStringList candidates{QStringLiteral(SLIDEVANE_OFFICE_PROGRAM_DIR "/soffice.bin")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!onPath.isEmpty()) {
        candidates.append(QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath() +
                          QStringLiteral("/soffice.bin"));
    }
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    }
    return {};
}

}  // namespace slidevane
