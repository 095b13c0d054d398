#include "platform/office/office_pool.h"

#include "common/failure.h"
#include "platform/office/deck_share.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_give_way.h"
#include "platform/office/office_memory.h"
#include "platform/office/office_pipes.h"
#include "platform/office/office_prefetch.h"
#include "platform/office/office_tunables.h"
#include "platform/office/running_offices.h"

#include <QCoreApplication>

#include <algorithm>
#include <thread>
#include <utility>

#include <unistd.h>

namespace slidevane {

namespace {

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
      starter_(settings_),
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
    starter_.disposeUno();
}

std::shared_ptr<OfficeConnection> OfficePool::connection() {
    if (closed_ || starter_.abandoned()) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: the office engine has ended."));
    }
    OfficeSlot& first = *slots_.front();
    // A start that failed in the background is made again below, where its failure shows.
    if (first.starting()) first.settleStart();
    if (first.running()) return first.office();
    if (failedStarts_ >= kFailedStartsToGiveUp && lastStartFailure_) throw *lastStartFailure_;
    try {
        first.hold(starter_.startFirstOffice(first));
    } catch (const Failure& failure) {
        ++failedStarts_;
        lastStartFailure_ = failure;
        throw;
    }
    failedStarts_ = 0;
    lastStartFailure_.reset();
    return first.office();
}

void OfficePool::warmUp() {
    keepWarm_ = true;
    if (idleTimer_) idleTimer_->stop();
    OfficeSlot& first = *slots_.front();
    if (closed_ || starter_.abandoned() || first.starting() || first.running()) return;
    first.restarts = 0;
    starter_.startInBackground(first, true);
    // The second office gets ready too, so that the first job does not wait for it; the others
    // start when a job has files for them.
    if (slots_.size() >= 2 && !slots_[1]->starting() && !slots_[1]->running())
        starter_.startInBackground(*slots_[1], true);
}

bool OfficePool::warming() {
    OfficeSlot& first = *slots_.front();
    if (!first.starting()) return false;
    if (first.startPending()) return true;
    // An office on a new profile ends at once to be started again; that start is made here.
    if (first.settleStart() != OfficeSlot::Start::Again || closed_ ||
        ++first.restarts > kWarmRestarts)
        return false;
    starter_.startInBackground(first, true);
    return first.starting();
}

void OfficePool::shutdownOffice() {
    if (idleTimer_) idleTimer_->stop();
    memory_.update({});
    // What was loaded ahead goes before the offices it was loaded in.
    scheduler_.clear();
    closes_.settleAll();
    for (const std::unique_ptr<OfficeSlot>& slot : slots_) slot->shutdown();
}

void OfficePool::setSlideSize(const SlideSize& size) {
    // Presentations loaded ahead have their slides drawn at the old size.
    if (size != settings_.slideSize) scheduler_.dropLoads();
    settings_.slideSize = size;
}

void OfficePool::setSlideText(bool wanted) {
    // Presentations loaded ahead without their text would lack it.
    if (wanted && !settings_.slideText) scheduler_.dropLoads();
    settings_.slideText = wanted;
}

void OfficePool::setHiddenSkipped(bool skipped) {
    // Presentations loaded ahead drew other slides than the job will copy.
    if (skipped != settings_.skipHidden) scheduler_.dropLoads();
    settings_.skipHidden = skipped;
}

void OfficePool::expect(const QStringList& paths, qint16 slide) {
    // A new job may find the office working again.
    failedStarts_ = 0;
    lastStartFailure_.reset();
    if (closed_) return;
    scheduler_.expect(paths, slide);
    loadAhead();
}

std::shared_ptr<OfficeDocument> OfficePool::openPresentation(
    std::shared_ptr<OfficeConnection>& office, bool holdsNothing, const QString& path) {
    std::shared_ptr<OfficeDocument> document;
    if (const auto* loading = static_cast<const OfficePrefetch*>(scheduler_.loadOf(path))) {
        // The deck the job is at: its office no longer gives way for memory.
        claimForJob(loading->office().get());
        awaitLoad(*loading, holdsNothing || loading->office() != office);
    }
    LoadAheadQueue::Reached reached = scheduler_.reach(path);
    if (reached.load) {
        // The pool's loads ahead are all its own prefetches.
        auto* loaded = static_cast<OfficePrefetch*>(reached.load.get());
        closes_.settle(loaded->office().get());
        document = loaded->take();
        // A load that came to nothing ends (its helper thread with it) before the deck is
        // loaded again.
        reached.load.reset();
    }
    if (!document) document = loadForJob(office, holdsNothing, path, reached.wantedSlide);
    claimForJob(nullptr);
    document->skipHidden = settings_.skipHidden;
    scheduler_.jobOpened(document->deck, OfficeKey(document->office.get()));
    // Only a job that wants every slide of a deck it announced draws them in order.
    if (reached.deck && reached.wantedSlide == 0) document->splitPath = path;
    split(*document, 0);
    loadAhead();
    return document;
}

void OfficePool::offerTail(OfficeDocument& document, qint32 next) {
    if (!closed_) split(document, next);
}

void OfficePool::split(OfficeDocument& document, qint32 next) {
    if (document.splitPath.isEmpty() || document.share) return;
    const qint32 drawnAhead =
        std::max(next, document.ahead.empty() ? 0 : document.ahead.back().index + 1);
    const OfficeScheduler::SplitAsk ask{true,
                                        0,
                                        OfficeKey(document.office.get()),
                                        document.slideCount,
                                        drawnAhead,
                                        settings_.splitLeastSlides};
    const std::optional<OfficeScheduler::Split> split =
        scheduler_.split(*this, ask, budget(), memory_.resident());
    if (!split) return;
    const QString path = std::exchange(document.splitPath, QString());
    const OfficeSlot& slot = *slots_[std::size_t(split->office)];
    auto deck = std::make_shared<DeckState>(0, DeckStage::Queued);
    scheduler_.sharing(deck, OfficeKey(slot.office().get()));
    closes_.settle(slot.office().get());
    document.share = std::make_unique<DeckShare>(
        std::make_unique<OfficePrefetch>(
            slot.office(), std::function<bool()>(), std::move(deck),
            OfficePrefetch::Request{path, settings_.slideSize, renderFile(), split->pictureBudget,
                                    false, settings_.skipHidden, split->first}),
        split->first, document);
}

std::shared_ptr<OfficeDocument> OfficePool::loadForJob(std::shared_ptr<OfficeConnection>& office,
                                                       bool holdsNothing, const QString& path,
                                                       qint16 wanted) {
    closes_.settle(office.get());
    try {
        // An office that died while the instance held nothing open is replaced quietly.
        if (holdsNothing && !office->isAlive()) office = connection();
        claimForJob(office.get());
        return LoadPresentation(office, path,
                                std::make_shared<DeckState>(wanted, DeckStage::Loading),
                                settings_.slideText);
    } catch (...) {
        claimForJob(nullptr);
        loadAhead();
        throw;
    }
}

void OfficePool::claimForJob(const OfficeConnection* office) {
    scheduler_.setJobOffice(OfficeKey(office));
    if (office) memory_.claim(office);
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
    // Its share stops with it, closed by its own office meanwhile.
    if (document->share) {
        document->share->end(closes_);
        document->share.reset();
    }
    // A private copy goes before the job goes on, as the job may look for it; an office that
    // ended has nothing to wait for.
    if (!document->privateCopy.isEmpty() || closed_ || starter_.abandoned() || !document->office ||
        !document->office->isAlive()) {
        CloseDocument(*document);
    } else {
        closes_.closeLater(document);
    }
    loadAhead();
}

void OfficePool::loadAhead() {
    if (closed_ || starter_.abandoned()) return;
    scheduler_.handOut(*this, budget(), memory_.resident());
    shareMemory();
}

OfficeScheduler::Budget OfficePool::budget() const {
    return {settings_.aheadPictureBudget, settings_.poolPictureBudget, memory_.limit(),
            std::uint64_t(std::max<qint64>(0, settings_.memoryPerOffice))};
}

SchedulerOffices::State OfficePool::state(int office) {
    OfficeSlot& slot = *slots_[std::size_t(office)];
    if (slot.starting() && !slot.startPending()) starter_.settle(slot, closed_);
    if (slot.starting()) return State::Starting;
    return slot.running() ? State::Running : State::Free;
}

OfficeKey OfficePool::key(int office) const {
    return OfficeKey(slots_[std::size_t(office)]->office().get());
}

bool OfficePool::start(int office) {
    // An office that will not start is not started again for every file.
    if (failedStarts_ >= kFailedStartsToGiveUp) return false;
    // The load ahead warms it up.
    OfficeSlot& slot = *slots_[std::size_t(office)];
    starter_.startInBackground(slot, false);
    return slot.starting();
}

std::unique_ptr<AheadLoad> OfficePool::loadAhead(int office, const QString& path,
                                                 std::shared_ptr<DeckState> deck,
                                                 qint64 pictureBudget) {
    const OfficeSlot& slot = *slots_[std::size_t(office)];
    return std::make_unique<OfficePrefetch>(
        slot.office(), slot.startWaiter(), std::move(deck),
        OfficePrefetch::Request{path, settings_.slideSize, renderFile(), pictureBudget,
                                settings_.slideText, settings_.skipHidden});
}

void OfficePool::shareMemory() {
    if (memory_.limit() == 0) return;
    std::vector<OfficePoolMemory::Member> members;
    for (const OfficeScheduler::Share& share : scheduler_.shares(*this))
        members.push_back(
            {slots_[std::size_t(share.office)]->office(), share.role, share.firstDeck});
    memory_.update(std::move(members));
}

void OfficePool::close() {
    closed_ = true;
    shutdownOffice();
    starter_.removeFolder();
    // The offices have ended; the kept profiles are free for the next copy of the program.
    for (const std::unique_ptr<OfficeSlot>& slot : slots_) slot->profileLock.reset();
}

void OfficePool::abandon() {
    starter_.abandon();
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

qint64 OfficePool::shareProcessId() const {
    for (const std::unique_ptr<OfficeSlot>& slot : slots_) {
        if (scheduler_.shares(OfficeKey(slot->office().get()))) return slot->processId();
    }
    return 0;
}

QString OfficePool::renderFile() {
    return starter_.renderFile();
}

}  // namespace slidevane
