#pragma once

#include "platform/presentation_application.h"

#include <QImage>

#include <memory>

namespace slidevane {

class PresentationHost;
struct OfficeDocument;

// A presentation loaded in an office, as the save job sees it: it counts and copies slides.
// Going through the slides in order, it has the office draw the next ones while the program
// handles the current one.
class OfficePresentation : public Presentation {
  public:
    OfficePresentation(std::shared_ptr<PresentationHost> host,
                       std::shared_ptr<OfficeDocument> document);

    qint32 slideCount() override;
    void copySlide(qint16 number) override;
    bool isHidden(qint16 number) override;
    SlideText slideText(qint16 number) override;
    void close() override;
    bool isOpen() override;

  private:
    OfficeDocument& document();
    // Fails for a number outside 1 to the count.
    void requireSlide(const OfficeDocument& doc, qint16 number) const;
    // The picture of slide `number` drawn ahead, waited for; null when it was not drawn ahead
    // (what was drawn ahead then goes) or drawing it failed.
    QImage takeDrawnAhead(OfficeDocument& doc, qint16 number);
    // The job goes through the slides in order: the office draws the next ones after `number`.
    void drawNextAhead(OfficeDocument& doc, qint16 number);
    // Tells the pool that the office is done with the deck.
    void markDrawn(OfficeDocument& doc);

    std::shared_ptr<PresentationHost> host_;
    std::shared_ptr<OfficeDocument> document_;
};

}  // namespace slidevane
