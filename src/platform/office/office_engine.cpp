#include "platform/office/office_engine.h"

#include "common/failure.h"
#include "platform/office/office_application.h"
#include "platform/office/office_pool.h"
#include "platform/office/office_tunables.h"

#include <QCoreApplication>

namespace slidevane {

OfficeEngine::OfficeEngine(Clipboard& clipboard, OfficeSettings settings)
    : pool_(std::make_shared<OfficePool>(clipboard, std::move(settings))) {}

OfficeEngine::~OfficeEngine() {
    pool_->close();
    // An abandon() under way on another thread ends before the pool may go; a later one finds
    // nothing to do.
    std::shared_ptr<OfficePool> pool;
    std::lock_guard lock(abandonMutex_);
    pool = std::move(pool_);
}

std::unique_ptr<PresentationApplication> OfficeEngine::createInstance() {
    return std::make_unique<OfficeApplication>(pool_, pool_->connection());
}

std::unique_ptr<PresentationApplication> OfficeEngine::attachRunning() {
    // The program's offices run on a private profile and pipe, so a job never shares one with
    // an office the user runs: there is nothing of theirs that a job could disturb.
    throw Failure(fail::CannotCreateObject,
                  QStringLiteral("No office of the user's is shared with this program."));
}

void OfficeEngine::prepare() {
    pool_->warmUp();
}

void OfficeEngine::probe(const std::function<void(bool created)>& done) {
    if (!pool_->warming() || !QCoreApplication::instance()) {
        PresentationEngine::probe(done);
        return;
    }
    // The program goes on (its window shows) while the office starts; the answer comes from
    // the event loop once the start has ended.
    probeTimer_ = std::make_unique<QTimer>();
    probeTimer_->setInterval(kProbeInterval);
    QObject::connect(probeTimer_.get(), &QTimer::timeout, probeTimer_.get(), [this, done] {
        if (pool_->warming()) return;
        probeTimer_->stop();
        PresentationEngine::probe(done);
    });
    probeTimer_->start();
}

void OfficeEngine::expect(const QStringList& paths, qint16 slide) {
    pool_->expect(paths, slide);
}

void OfficeEngine::setSlideSize(const SlideSize& size) {
    pool_->setSlideSize(size);
}

void OfficeEngine::setSlideText(bool wanted) {
    pool_->setSlideText(wanted);
}

void OfficeEngine::setHiddenSkipped(bool skipped) {
    pool_->setHiddenSkipped(skipped);
}

void OfficeEngine::abandon() {
    std::lock_guard lock(abandonMutex_);
    if (pool_) pool_->abandon();
}

qint64 OfficeEngine::officeProcessId() const {
    return pool_->officeProcessId();
}

QList<qint64> OfficeEngine::officeProcessIds() const {
    return pool_->officeProcessIds();
}

qint64 OfficeEngine::shareProcessId() const {
    return pool_->shareProcessId();
}

void OfficeEngine::shutdownOffice() {
    pool_->shutdownOffice();
}

}  // namespace slidevane
