#include "platform/office/office_pool.h"

#include "common/failure.h"
#include "common/paths.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_give_way.h"
#include "platform/office/office_memory.h"
#include "platform/office/office_pipes.h"
#include "platform/office/office_prefetch.h"
#include "platform/office/office_tunables.h"
#include "platform/office/office_warm_up.h"
#include "platform/office/running_offices.h"
#include "platform/office/uno_values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <algorithm>
#include <thread>

#include <csignal>

#include <unistd.h>

namespace slidevane {

namespace {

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

// One office per core, as far as the memory available gives each `memoryPerOffice`; at least
// one.
int DefaultOfficeCount(qint64 memoryPerOffice) {
    int count = std::max(1, int(std::thread::hardware_concurrency()));
    if (const qint64 available = qint64(OfficeMemory::available()); available > 0)
        count = std::min<qint64>(
            count, std::max<qint64>(1, available / std::max<qint64>(1, memoryPerOffice)));
    return std::min(count, kMostOffices);
}

}  // namespace

OfficePool::OfficePool(Clipboard& clipboard, OfficeSettings settings)
    : clipboard_(clipboard),
      settings_(std::move(settings)),
      sandbox_(settings_.sandbox, settings_.bubblewrap, settings_.warn),
      profiles_(settings_.keptProfile, settings_.warn),
      memory_(settings_.poolMemoryLimit) {
    if (settings_.program.isEmpty()) settings_.program = FindOfficeProgram();
    IgnoreBrokenPipes();
    // Offices of earlier runs that were killed left their pipes and folders behind.
    RemoveStaleOfficePipes(::getuid());
    PrivateFolder::RemoveAbandoned(PrivateFolder::TemporaryRoot(), QLatin1String(kOwnOfficeMarker));
    const int count = settings_.offices > 0 ? std::min(settings_.offices, kMostOffices)
                                            : DefaultOfficeCount(settings_.memoryPerOffice);
    for (int i = 0; i < count; ++i) slots_.push_back(std::make_unique<OfficeSlot>(i));
    // Without an event loop there is no idle shutdown; the offices then end with the engine.
    if (QCoreApplication::instance()) {
        idleTimer_ = std::make_unique<QTimer>();
        idleTimer_->setSingleShot(true);
        QObject::connect(idleTimer_.get(), &QTimer::timeout, idleTimer_.get(), [this] {
            if (sessions_ == 0) shutdownOffice();
        });
    }
}

OfficePool::~OfficePool() {
    close();
    if (const css::uno::Reference<css::lang::XComponent> local{local_, css::uno::UNO_QUERY};
        local.is()) {
        try {
            local->dispose();
        } catch (const css::uno::Exception&) {
        }
    }
}

std::shared_ptr<OfficeConnection> OfficePool::connection() {
    if (closed_ || abandoned_) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: the office engine has ended."));
    }
    OfficeSlot& first = *slots_.front();
    // A start that failed in the background is made again below, where its failure shows.
    if (first.starting()) first.settleStart();
    if (first.running()) return first.office();
    if (failedStarts_ >= kFailedStartsToGiveUp && lastStartFailure_) throw *lastStartFailure_;
    try {
        first.hold(startFirstOffice());
    } catch (const Failure& failure) {
        ++failedStarts_;
        lastStartFailure_ = failure;
        throw;
    }
    failedStarts_ = 0;
    lastStartFailure_.reset();
    return first.office();
}

std::shared_ptr<OfficeConnection> OfficePool::startFirstOffice() {
    OfficeSlot& first = *slots_.front();
    first.shutdown();
    prepareStart(first);
    bool profileAtFault = false;
    const auto start = [this, &profileAtFault](const QString& profile) {
        std::shared_ptr<OfficeConnection> office = newConnection(profile);
        try {
            office->start();
        } catch (const Failure&) {
            profileAtFault = office->profileMayBeAtFault();
            throw;
        }
        return office;
    };
    try {
        return start(first.profile);
    } catch (const Failure& failure) {
        if (abandoned_) throw;
        Failure last = failure;
        // An office killed from outside or crashed says nothing of its profile: it starts once
        // more as it was.
        if (!profileAtFault) {
            try {
                return start(first.profile);
            } catch (const Failure& again) {
                if (!profileAtFault || abandoned_) throw;
                last = again;
            }
        }
        if (!first.profileLock) throw last;
        // A kept profile the office cannot start with (damaged, say) is set up anew.
        QString problem =
            QStringLiteral("the office stops at start-up with it (%1), and it cannot be removed")
                .arg(last.description());
        if (QDir(first.profile).removeRecursively()) {
            try {
                return start(first.profile);
            } catch (const Failure& again) {
                problem = QStringLiteral("the office stops at start-up with it (%1)")
                              .arg(again.description());
            }
        }
        // Nor that: this run has a fresh one of its own. Should the office not start with that
        // either, the profile was not what stopped it, and that start's failure tells why.
        std::shared_ptr<OfficeConnection> office = start(freshProfile(first));
        const QString kept = first.profile;
        first.profile = freshProfile(first);
        first.profileLock.reset();
        profiles_.giveUp(kept, problem);
        return office;
    }
}

void OfficePool::warmUp() {
    keepWarm_ = true;
    if (idleTimer_) idleTimer_->stop();
    OfficeSlot& first = *slots_.front();
    if (closed_ || abandoned_ || first.starting() || first.running()) return;
    first.restarts = 0;
    startInBackground(first);
    // The second office gets ready too, so that the first job does not wait for it; the others
    // start when a job has files for them.
    if (slots_.size() >= 2 && !slots_[1]->starting() && !slots_[1]->running())
        startInBackground(*slots_[1]);
}

void OfficePool::startInBackground(OfficeSlot& slot, bool warmUp) {
    try {
        prepareStart(slot);
        std::shared_ptr<OfficeConnection> office = newConnection(slot.profile);
        // Spawned here, on the program's thread, so that it dies with the program.
        office->spawn();
        std::function<void(OfficeConnection&)> warm;
        if (warmUp) {
            warm = [file = renderFile()](OfficeConnection& started) {
                WarmUpDrawing(started, file);
            };
        }
        slot.startInBackground(std::move(office), std::move(warm));
    } catch (const Failure&) {
        // Asked for an instance, the program learns why; a load ahead just does not happen.
        slot.shutdown();
    }
}

void OfficePool::settle(OfficeSlot& slot) {
    const QString profile = slot.profile;
    const std::shared_ptr<OfficeConnection> office = slot.office();
    // An office that gave way was ended by the pool, whatever its start came to.
    const bool gaveWay = office && office->gaveWay();
    if (slot.settleStart() != OfficeSlot::Start::Failed || gaveWay) return;
    // A kept profile an office could not start with is not tried again in this run; the first
    // office's start on the program's thread sets its profile up anew first. An office killed
    // from outside or crashed is no reason.
    if (slot.index() > 0 && slot.profileLock && !abandoned_ && !closed_ && office &&
        office->profileMayBeAtFault()) {
        profiles_.giveUp(profile, QStringLiteral("the office stops at start-up with it"));
        slot.profile = freshProfile(slot);
        slot.profileLock.reset();
    }
}

bool OfficePool::warming() {
    OfficeSlot& first = *slots_.front();
    if (!first.starting()) return false;
    if (first.startPending()) return true;
    // An office on a new profile ends at once to be started again; that start is made here,
    // on the program's thread, which the office must not outlive.
    if (first.settleStart() != OfficeSlot::Start::Again || closed_ ||
        ++first.restarts > kWarmRestarts)
        return false;
    startInBackground(first);
    return first.starting();
}

void OfficePool::prepareStart(OfficeSlot& slot) {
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
        folder_.emplace(PrivateFolder::TemporaryRoot(), QLatin1String(kOwnOfficeMarker));
        if (!folder_->isValid()) {
            const QString reason = folder_->errorString();
            folder_.reset();
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start the office: %1.")
                              .arg(PrivateFolder::TemporaryRootUnusable(reason)));
        }
        folderBytes_ = PathBytes(folder_->path());
    }
    if (!local_.is()) {
        try {
            local_ = BootstrapLocalUno(QStringLiteral(SLIDEVANE_OFFICE_PROGRAM_DIR));
        } catch (const cppu::BootstrapException& e) {
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start UNO: %1").arg(ToQString(e.getMessage())));
        } catch (const css::uno::Exception& e) {
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start UNO: %1").arg(ToQString(e.Message)));
        }
    }
    if (slot.profile.isEmpty())
        slot.profile = profiles_.choose(slot.profileSuffix(), folder_->path(), slot.profileLock);
}

std::shared_ptr<OfficeConnection> OfficePool::newConnection(const QString& profile) {
    return std::make_shared<OfficeConnection>(
        local_, watchdog_,
        OfficeConnection::Options{
            settings_.program,
            profile,
            folder_->path() + QStringLiteral("/office-%1").arg(++officesStarted_),
            settings_.startTimeout,
            settings_.callTimeout,
            &sandbox_,
            {folder_->path()},
            officeMemoryLimit()});
}

std::uint64_t OfficePool::officeMemoryLimit() const {
    // Never above what all offices may hold: a deck needs the same however many run.
    if (settings_.poolMemoryLimit == 0) return settings_.memoryLimit;
    if (settings_.memoryLimit == 0) return settings_.poolMemoryLimit;
    return std::min(settings_.memoryLimit, settings_.poolMemoryLimit);
}

void OfficePool::shutdownOffice() {
    if (idleTimer_) idleTimer_->stop();
    memory_.update({});
    jobOffice_ = nullptr;
    // What was loaded ahead goes before the offices it was loaded in.
    queue_.clear();
    open_.clear();
    for (Closing& closing : closing_) closing.done.wait();
    closing_.clear();
    for (const std::unique_ptr<OfficeSlot>& slot : slots_) slot->shutdown();
}

void OfficePool::setSlideSize(const SlideSize& size) {
    // Presentations loaded ahead have their slides drawn at the old size.
    if (size != settings_.slideSize) queue_.clear();
    settings_.slideSize = size;
}

void OfficePool::setSlideText(bool wanted) {
    // Presentations loaded ahead without their text would lack it.
    if (wanted && !settings_.slideText) queue_.clear();
    settings_.slideText = wanted;
}

void OfficePool::setHiddenSkipped(bool skipped) {
    // Presentations loaded ahead drew other slides than the job will copy.
    if (skipped != settings_.skipHidden) queue_.clear();
    settings_.skipHidden = skipped;
}

void OfficePool::expect(const QStringList& paths, qint16 slide) {
    // A new job may find the office working again.
    failedStarts_ = 0;
    lastStartFailure_.reset();
    if (closed_) return;
    queue_.expect(paths, slide);
    loadAhead();
}

std::shared_ptr<OfficeDocument> OfficePool::openPresentation(
    std::shared_ptr<OfficeConnection>& office, bool holdsNothing, const QString& path) {
    std::shared_ptr<OfficeDocument> document;
    const qint16 wanted = queue_.announces(path) ? queue_.slide() : 0;
    if (const OfficePrefetch* loading = queue_.loadOf(path)) {
        // The deck the job is at: its office no longer gives way for memory.
        jobOffice_ = loading->office().get();
        memory_.claim(jobOffice_);
        awaitLoad(*loading, holdsNothing || loading->office() != office);
    }
    if (const std::unique_ptr<OfficePrefetch> loaded = queue_.reach(path)) {
        settleCloses(loaded->office().get());
        document = loaded->take();
    }
    if (!document) {
        settleCloses(office.get());
        try {
            // An office that died while the instance held nothing open is replaced quietly.
            if (holdsNothing && !office->isAlive()) office = connection();
            jobOffice_ = office.get();
            memory_.claim(jobOffice_);
            document = LoadPresentation(office, path, settings_.slideText);
        } catch (...) {
            jobOffice_ = nullptr;
            loadAhead();
            throw;
        }
    }
    jobOffice_ = nullptr;
    document->wantedSlide = wanted;
    document->skipHidden = settings_.skipHidden;
    open_.push_back(document);
    loadAhead();
    return document;
}

void OfficePool::awaitLoad(const OfficePrefetch& load, bool anotherFree) {
    const std::shared_ptr<OfficeConnection>& holder = load.office();
    std::optional<std::chrono::steady_clock::time_point> stoppedSince;
    while (true) {
        // Another office may get free for the next file while this one is still being loaded.
        const bool ready = load.ready(kWaitSlice);
        const qint64 pid = holder ? holder->processId() : 0;
        const auto now = std::chrono::steady_clock::now();
        if (pid == 0 || !ProcessStopped(QStringLiteral("/proc"), pid)) {
            stoppedSince.reset();
        } else if (!stoppedSince) {
            stoppedSince = now;
        }
        const std::optional<std::chrono::milliseconds> stoppedFor =
            stoppedSince ? std::optional(std::chrono::duration_cast<std::chrono::milliseconds>(
                               now - *stoppedSince))
                         : std::nullopt;
        if (OfficeGiveWay::forStall(stoppedFor, kStallBound, anotherFree) ==
            OfficeGiveWay::Stall::Move) {
            // Its calls fail now, laid at no deck; the deck is then loaded where the job is.
            holder->giveWay();
            load.ready(settings_.callTimeout);
            return;
        }
        if (ready && !stoppedSince) return;
        loadAhead();
        // Loaded, but its office stopped: it is looked at again in a moment.
        if (ready) std::this_thread::sleep_for(kWaitSlice);
    }
}

void OfficePool::handOutWork() {
    loadAhead();
}

void OfficePool::closePresentation(const std::shared_ptr<OfficeDocument>& document) {
    std::erase_if(closing_, [](const Closing& closing) {
        return closing.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // A private copy goes before the job goes on, as the job may look for it; an office that
    // ended has nothing to wait for.
    if (!document->privateCopy.isEmpty() || closed_ || abandoned_ || !document->office ||
        !document->office->isAlive()) {
        CloseDocument(*document);
    } else {
        document->open = false;
        closing_.push_back({document->office.get(), std::async(std::launch::async, [document] {
                                CloseDocument(*document);
                            })});
    }
    loadAhead();
}

void OfficePool::settleCloses(const OfficeConnection* office) {
    for (Closing& closing : closing_) {
        if (closing.office == office) closing.done.wait();
    }
}

bool OfficePool::busy(const OfficeSlot& slot) const {
    const OfficeConnection* office = slot.office().get();
    // An office that has ended is started anew, whatever it held.
    if (!office || (!slot.starting() && !slot.running())) return false;
    if (queue_.working(office) || queue_.holds(office) >= kLoadsAheadPerOffice) return true;
    return std::any_of(open_.begin(), open_.end(), [&](const std::weak_ptr<OfficeDocument>& weak) {
        const std::shared_ptr<OfficeDocument> document = weak.lock();
        // A presentation whose slides are all drawn only waits to be closed: its office may load
        // the next one meanwhile, so that it never idles between two files.
        return document && document->open && !document->drawn && document->drawnThrough == 0 &&
               document->office.get() == office;
    });
}

void OfficePool::loadAhead() {
    if (closed_ || abandoned_) return;
    std::erase_if(open_, [](const std::weak_ptr<OfficeDocument>& weak) {
        const std::shared_ptr<OfficeDocument> document = weak.lock();
        return !document || !document->open;
    });
    // Pictures drawn ahead wait in memory; the pool shares one budget.
    const qint64 budget =
        std::min(settings_.aheadPictureBudget,
                 settings_.poolPictureBudget / qint64(slots_.size() * kLoadsAheadPerOffice));
    // Each load ahead may take an office's share of memory; loads wait while the offices together
    // leave less than that of their limit (they were read a moment ago).
    std::uint64_t planned = memory_.resident();
    const auto share = std::uint64_t(std::max<qint64>(0, settings_.memoryPerOffice));
    while (const std::optional<QString> next = queue_.nextToLoad()) {
        if (memory_.limit() > 0 && planned + share > memory_.limit()) break;
        // A free office that runs and holds no deck loaded ahead first, then one that is
        // starting, then one to start, then one that runs and has room for another deck.
        OfficeSlot* free = nullptr;
        for (const int pass : {0, 1, 2, 3}) {
            for (const std::unique_ptr<OfficeSlot>& slot : slots_) {
                if (slot->starting() && !slot->startPending()) settle(*slot);
                if (busy(*slot)) continue;
                const bool fits = pass == 0
                                      ? slot->running() && queue_.holds(slot->office().get()) == 0
                                  : pass == 1 ? slot->starting()
                                  : pass == 2 ? !slot->starting() && !slot->running()
                                              : slot->running();
                if (fits) {
                    free = slot.get();
                    break;
                }
            }
            if (free) break;
        }
        if (!free) break;
        // An office that will not start is not started again for every file.
        if (!free->starting() && !free->running()) {
            if (failedStarts_ >= kFailedStartsToGiveUp) break;
            // The load ahead warms it up.
            startInBackground(*free, false);
            if (!free->starting()) break;
        }
        queue_.loading(std::make_unique<OfficePrefetch>(
            free->office(), free->startWaiter(),
            OfficePrefetch::Request{*next, queue_.slide(), settings_.slideSize, renderFile(),
                                    budget, settings_.slideText, settings_.skipHidden}));
        planned += share;
    }
    shareMemory();
}

void OfficePool::shareMemory() {
    if (memory_.limit() == 0) return;
    std::vector<OfficePoolMemory::Member> members;
    for (const std::unique_ptr<OfficeSlot>& slot : slots_) {
        const std::shared_ptr<OfficeConnection>& office = slot->office();
        if (!office) continue;
        OfficePoolMemory::Member member{office, OfficeGiveWay::Role::Idle, 0};
        if (const std::optional<std::size_t> first = queue_.firstHeld(office.get())) {
            member.role = OfficeGiveWay::Role::Ahead;
            member.firstDeck = *first;
        }
        // The first office serves the job's own loads; the others hold the job's decks once it
        // opened them, or when it waits for them. An office still starting stays too: its end
        // would be taken for a start that failed.
        const bool job =
            slot.get() == slots_.front().get() || slot->startPending() ||
            office.get() == jobOffice_ ||
            std::any_of(open_.begin(), open_.end(), [&](const std::weak_ptr<OfficeDocument>& weak) {
                const std::shared_ptr<OfficeDocument> document = weak.lock();
                return document && document->office == office;
            });
        if (job) member.role = OfficeGiveWay::Role::Job;
        members.push_back(std::move(member));
    }
    memory_.update(std::move(members));
}

void OfficePool::close() {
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
    for (const std::unique_ptr<OfficeSlot>& slot : slots_) slot->profileLock.reset();
}

void OfficePool::abandon() {
    abandoned_ = true;
    watchdog_.killAll(kAbandonWait);
    // The program's thread may be closing the pool meanwhile; the folder goes once either way.
    std::lock_guard lock(folderMutex_);
    PrivateFolder::RemoveTree(folderBytes_);
}

void OfficePool::sessionStarted() {
    ++sessions_;
    if (idleTimer_) idleTimer_->stop();
}

void OfficePool::sessionEnded() {
    if (sessions_ > 0) --sessions_;
    if (sessions_ == 0 && idleTimer_ && slots_.front()->office() && !keepWarm_)
        idleTimer_->start(settings_.idleShutdown);
}

qint64 OfficePool::officeProcessId() const {
    return slots_.front()->starting() ? 0 : slots_.front()->processId();
}

QList<qint64> OfficePool::officeProcessIds() const {
    QList<qint64> ids;
    for (const std::unique_ptr<OfficeSlot>& slot : slots_) {
        if (const qint64 id = slot->processId()) ids.append(id);
    }
    return ids;
}

QString OfficePool::freshProfile(const OfficeSlot& slot) const {
    return OfficeProfiles::fresh(folder_->path(), slot.profileSuffix());
}

QString OfficePool::renderFile() {
    return folder_ ? folder_->path() + QStringLiteral("/slide-%1").arg(++renders_) : QString();
}

}  // namespace slidevane
