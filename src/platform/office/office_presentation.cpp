#include "platform/office/office_presentation.h"

#include "common/failure.h"
#include "platform/clipboard.h"
#include "platform/office/deck_share.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_settings.h"
#include "platform/office/office_tunables.h"
#include "platform/office/presentation_host.h"
#include "platform/office/slide_drawing.h"

namespace slidevane {

OfficePresentation::OfficePresentation(std::shared_ptr<PresentationHost> host,
                                       std::shared_ptr<OfficeDocument> document)
    : host_(std::move(host)), document_(std::move(document)) {}

OfficeDocument& OfficePresentation::document() {
    if (host_->closed() || !document_->deck->open()) {
        throw Failure(
            fail::AutomationError,
            QStringLiteral("The presentation \"%1\" is closed.").arg(document_->fileName));
    }
    return *document_;
}

qint32 OfficePresentation::slideCount() {
    return document().slideCount;
}

void OfficePresentation::requireSlide(const OfficeDocument& doc, qint16 number) const {
    if (number < 1 || number > doc.slideCount) {
        throw Failure(fail::SubscriptOutOfRange,
                      QStringLiteral("Subscript out of range: slide %1 of %2 slides.")
                          .arg(number)
                          .arg(doc.slideCount));
    }
}

bool OfficePresentation::isHidden(qint16 number) {
    const OfficeDocument& doc = document();
    requireSlide(doc, number);
    const auto index = static_cast<size_t>(number - 1);
    return index < doc.hidden.size() && doc.hidden[index];
}

SlideText OfficePresentation::slideText(qint16 number) {
    const OfficeDocument& doc = document();
    requireSlide(doc, number);
    const auto index = static_cast<size_t>(number - 1);
    return index < doc.texts.size() ? doc.texts[index] : SlideText{};
}

void OfficePresentation::copySlide(qint16 number) {
    OfficeDocument& doc = document();
    requireSlide(doc, number);
    // Slides drawn before the office ended are not handed out: a file whose office ended gets
    // the same reports whether or not its slides were drawn ahead. Only when another deck's
    // work ended the office after it had drawn all of this one do the pictures stand.
    try {
        doc.office->requireAlive();
    } catch (const Failure&) {
        if (doc.verdict() != OfficeScheduler::Verdict::Spared)
            throw DrawingFailure(*doc.office, number - 1);
    }
    host_->handOutWork();
    // An office that was still starting, or closing the deck before, when this one opened may
    // be idle now.
    if (!doc.share && !doc.splitPath.isEmpty()) host_->offerTail(doc, number);
    const OfficeSettings& settings = host_->settings();
    const bool last = doc.nextWanted(number) >= doc.slideCount || number == doc.deck->wantedSlide();
    QImage picture = takeDrawnAhead(doc, number);
    if (picture.isNull() && doc.share)
        picture = doc.share->take(number - 1, [this] { host_->handOutWork(); });
    // Drawn now when it was not drawn ahead, or drawing ahead failed: a failure then comes
    // with its own description.
    if (picture.isNull()) {
        picture = DrawSlide(*doc.office, doc.pages, number - 1, settings.slideSize,
                            host_->renderFile(), DrawingThread::Job);
    }
    // Going through the slides in order: the office draws the next ones while the program
    // handles this one.
    const bool inOrder = number == 1 || doc.nextWanted(doc.lastCopied) == number - 1;
    doc.lastCopied = number;
    if (last) {
        // The last slide the job wants: nothing more to draw, the office may turn to the next
        // file while the job finishes this one.
        doc.dropAhead();
        markDrawn(doc);
    } else if (inOrder) {
        drawNextAhead(doc, number);
    } else {
        doc.dropAhead();
    }
    host_->clipboard().setImage(picture);
}

QImage OfficePresentation::takeDrawnAhead(OfficeDocument& doc, qint16 number) {
    if (doc.ahead.empty()) return {};
    if (doc.ahead.front().index != number - 1) {
        doc.dropAhead();
        return {};
    }
    OfficeDocument::Ahead& drawing = doc.ahead.front();
    while (drawing.picture.wait_for(kWaitSlice) == std::future_status::timeout) {
        // Once the office has drawn the last slide the job wants, the deck is drawn through and
        // nothing more of it needs the office: it may load the next deck while the picture is
        // read back.
        host_->handOutWork();
    }
    QImage picture = drawing.picture.get();
    doc.ahead.pop_front();
    return picture;
}

void OfficePresentation::drawNextAhead(OfficeDocument& doc, qint16 number) {
    const OfficeSettings& settings = host_->settings();
    qint32 next = doc.nextWanted(doc.ahead.empty() ? number : doc.ahead.back().index + 1);
    // Slides another office draws for the job are left to it.
    const qint32 end = doc.share ? doc.share->first() : doc.slideCount;
    for (; doc.ahead.size() < settings.slidesAhead && next < end; next = doc.nextWanted(next + 1)) {
        doc.ahead.push_back({next, DrawSlideAhead(doc.office, doc.pages, next, settings.slideSize,
                                                  host_->renderFile())});
    }
}

void OfficePresentation::markDrawn(OfficeDocument& doc) {
    doc.deck->drawnThrough(0);
    host_->handOutWork();
}

bool OfficePresentation::isOpen() {
    return !host_->closed() && document_->deck->open() && document_->office &&
           document_->verdict() != OfficeScheduler::Verdict::Blamed;
}

void OfficePresentation::close() {
    if (!document_->deck->open()) return;
    host_->closePresentation(document_);
}

}  // namespace slidevane
