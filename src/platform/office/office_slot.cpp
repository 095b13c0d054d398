#include "platform/office/office_slot.h"

#include "platform/office/office_connection.h"

namespace slidevane {

OfficeSlot::~OfficeSlot() {
    shutdown();
}

QString OfficeSlot::profileSuffix() const {
    return index_ == 0 ? QString() : QStringLiteral("-%1").arg(index_ + 1);
}

bool OfficeSlot::running() const {
    return !start_.valid() && office_ && office_->isAlive();
}

void OfficeSlot::hold(std::shared_ptr<OfficeConnection> office) {
    shutdown();
    office_ = std::move(office);
}

void OfficeSlot::startInBackground(std::shared_ptr<OfficeConnection> spawned,
                                   std::function<void(OfficeConnection&)> warmUp) {
    shutdown();
    office_ = spawned;
    start_ =
        std::async(std::launch::async, [office = std::move(spawned), warmUp = std::move(warmUp)] {
            if (!office->finishStart()) return Start::Again;
            if (warmUp) warmUp(*office);
            return Start::Started;
        }).share();
}

bool OfficeSlot::startPending() const {
    return start_.valid() && start_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

OfficeSlot::Start OfficeSlot::outcome(const std::shared_future<Start>& start) {
    try {
        return start.get();
    } catch (...) {
        // Whatever went wrong, the office of that start is of no use.
        return Start::Failed;
    }
}

OfficeSlot::Start OfficeSlot::settleStart() {
    if (!start_.valid()) return office_ && office_->isAlive() ? Start::Started : Start::Failed;
    const Start result = outcome(start_);
    start_ = {};
    if (result == Start::Started && office_ && office_->isAlive()) {
        restarts = 0;
        return result;
    }
    // An office that did not come up ends here.
    if (const std::shared_ptr<OfficeConnection> office = std::move(office_)) office->shutdown();
    return result == Start::Started ? Start::Failed : result;
}

std::function<bool()> OfficeSlot::startWaiter() const {
    if (!start_.valid()) return {};
    return [start = start_] { return outcome(start) == Start::Started; };
}

void OfficeSlot::shutdown() {
    // A start in the background finishes before its office is ended.
    if (start_.valid()) start_.wait();
    start_ = {};
    // Instances may still hold the connection; it stays, dead, until they go.
    if (const std::shared_ptr<OfficeConnection> office = std::move(office_)) office->shutdown();
}

qint64 OfficeSlot::processId() const {
    return office_ && office_->isAlive() ? office_->processId() : 0;
}

}  // namespace slidevane
