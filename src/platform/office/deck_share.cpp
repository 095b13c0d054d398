#include "platform/office/deck_share.h"

#include "platform/office/office_closes.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_prefetch.h"
#include "platform/office/office_scheduler.h"
#include "platform/office/office_tunables.h"
#include "platform/office/running_offices.h"

#include <chrono>

namespace slidevane {

DeckShare::DeckShare(std::unique_ptr<OfficePrefetch> load, qint32 first, const OfficeDocument& job)
    : load_(std::move(load)), first_(first), slideCount_(job.slideCount), hidden_(job.hidden) {}

DeckShare::~DeckShare() {
    giveUp();
    // Only when the deck went without being closed for the job (the pool shut down under it).
    if (document_) CloseDocument(*document_);
}

bool DeckShare::sameDeck(const OfficeDocument& share) const {
    return share.slideCount == slideCount_ && share.hidden == hidden_;
}

void DeckShare::giveUp() {
    // Nothing is waited for here: the office may be stopped; the close waits, on a helper.
    givenUp_ = true;
    if (load_) load_->stop();
    if (document_ && document_->stopDrawing) *document_->stopDrawing = true;
}

bool DeckShare::awaitPicture(std::future<QImage>& picture, const std::function<void()>& waiting) {
    OfficeConnection& office = *document_->office;
    // Since when its process has been stopped; the epoch: it runs.
    std::chrono::steady_clock::time_point stoppedSince{};
    while (picture.wait_for(kWaitSlice) == std::future_status::timeout) {
        waiting();
        const qint64 pid = office.processId();
        const auto now = std::chrono::steady_clock::now();
        if (pid == 0 || !ProcessStopped(QStringLiteral("/proc"), pid)) {
            stoppedSince = {};
        } else if (stoppedSince == std::chrono::steady_clock::time_point{}) {
            stoppedSince = now;
        } else if (now - stoppedSince >= kStallBound) {
            // Stopped from outside: it gives way, laid at no deck, and the job draws the rest.
            office.giveWay();
            return false;
        }
    }
    return true;
}

QImage DeckShare::take(qint32 index, const std::function<void()>& waiting) {
    if (givenUp_ || index < first_) return {};
    if (!document_) {
        // Planned to be loaded well before the job gets here; one that is not is not waited for.
        if (!load_->ready(std::chrono::milliseconds(0))) {
            giveUp();
            return {};
        }
        document_ = load_->take();
        if (!document_ || !sameDeck(*document_)) {
            giveUp();
            return {};
        }
    }
    std::deque<OfficeDocument::Ahead>& ahead = document_->ahead;
    // Pictures the job passed over go unread (their helpers answer them all the same).
    while (!ahead.empty() && ahead.front().index < index) ahead.pop_front();
    if (ahead.empty() || ahead.front().index != index) {
        giveUp();
        return {};
    }
    if (!awaitPicture(ahead.front().picture, waiting)) {
        giveUp();
        return {};
    }
    QImage picture = ahead.front().picture.get();
    ahead.pop_front();
    // A picture drawn by an office that has ended since is not taken: its end is no part of the
    // job, and the job's office draws the slide again.
    if (picture.isNull() ||
        !OfficeScheduler::shareStands(*document_->deck, document_->office->isAlive())) {
        giveUp();
        return {};
    }
    return picture;
}

void DeckShare::end(OfficeCloses& closes) {
    giveUp();
    if (document_) {
        // Let go of here: only the close helper touches it from now on.
        const std::shared_ptr<OfficeDocument> closing = std::move(document_);
        closes.closeLater(closing);
    } else if (load_) {
        const OfficeConnection* office = load_->office().get();
        closes.dropLater(office, std::move(load_));
    }
}

}  // namespace slidevane
