#include "platform/office/office_engine.h"

#include "common/failure.h"
#include "platform/office/office_application.h"
#include "platform/office/office_host.h"

#include <QCoreApplication>

namespace slidevane {

OfficeEngine::OfficeEngine(Clipboard& clipboard, OfficeSettings settings)
    : host_(std::make_shared<OfficeHost>(clipboard, std::move(settings))) {}

OfficeEngine::~OfficeEngine() {
    host_->close();
    // An abandon() under way on another thread ends before the host may go; a later one finds
    // nothing to do.
    std::shared_ptr<OfficeHost> host;
    std::lock_guard lock(abandonMutex_);
    host = std::move(host_);
}

std::unique_ptr<PresentationApplication> OfficeEngine::createInstance() {
    return std::make_unique<OfficeApplication>(host_, host_->connection());
}

std::unique_ptr<PresentationApplication> OfficeEngine::attachRunning() {
    // The program's offices run on a private profile and pipe, so a job never shares one with
    // an office the user runs: there is nothing of theirs that a job could disturb.
    throw Failure(fail::CannotCreateObject,
                  QStringLiteral("No office of the user's is shared with this program."));
}

void OfficeEngine::prepare() {
    host_->warmUp();
}

void OfficeEngine::probe(const std::function<void(bool created)>& done) {
    if (!host_->warming() || !QCoreApplication::instance()) {
        PresentationEngine::probe(done);
        return;
    }
    // The program goes on (its window shows) while the office starts; the answer comes from
    // the event loop once the start has ended.
    probeTimer_ = std::make_unique<QTimer>();
    probeTimer_->setInterval(20);
    QObject::connect(probeTimer_.get(), &QTimer::timeout, probeTimer_.get(), [this, done] {
        if (host_->warming()) return;
        probeTimer_->stop();
        PresentationEngine::probe(done);
    });
    probeTimer_->start();
}

void OfficeEngine::expect(const QStringList& paths, qint16 slide) {
    host_->expect(paths, slide);
}

void OfficeEngine::setResolution(double dotsPerInch) {
    host_->setResolution(dotsPerInch);
}

void OfficeEngine::abandon() {
    std::lock_guard lock(abandonMutex_);
    if (host_) host_->abandon();
}

qint64 OfficeEngine::officeProcessId() const {
    return host_->officeProcessId();
}

QList<qint64> OfficeEngine::officeProcessIds() const {
    return host_->officeProcessIds();
}

void OfficeEngine::shutdownOffice() {
    host_->shutdownOffice();
}

}  // namespace slidevane
