#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/presentation_application.h"

#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <vector>

namespace slidevane {

class OfficeConnection;

// A presentation loaded in the office (read-only, hidden, never stored).
struct OfficeDocument {
    OfficeDocument() = default;
    // Removes the private copy, should the document go without being closed.
    ~OfficeDocument();
    OfficeDocument(const OfficeDocument&) = delete;
    OfficeDocument& operator=(const OfficeDocument&) = delete;

    std::shared_ptr<OfficeConnection> office;
    css::uno::Reference<css::lang::XComponent> component;
    css::uno::Reference<css::drawing::XDrawPages> pages;
    qint32 slideCount = 0;
    // Per slide, read with the deck: whether a slide show passes it over, and what it says
    // (empty unless the load was asked for it).
    std::vector<bool> hidden;
    std::vector<SlideText> texts;
    QString fileName;  // the user's file, as messages show it
    // What the office opened instead of a file it cannot reach as it is: a read-only copy in
    // the office's own folder, removed when the document closes. Empty: the file itself.
    QByteArray privateCopy;
    // Read by the program's thread while a helper closes the document.
    std::atomic<bool> open = false;
    // The next slides, in order, drawn on helper threads while the program handles the
    // current one.
    struct Ahead {
        qint32 index;
        std::future<QImage> picture;  // null when drawing failed
        // Set once the office has drawn it and only reading it back is left; none: not told.
        std::shared_ptr<std::atomic<bool>> drawnByOffice;
    };
    std::deque<Ahead> ahead;
    qint32 lastCopied = 0;
    // The one slide the job copies (from 1), as it announced; 0: every slide, in order.
    qint16 wantedSlide = 0;
    // The job copies no hidden slide, as it announced.
    bool skipHidden = false;
    // The first slide from `index` on (from 0) the job copies; slideCount when none is left.
    qint32 nextWanted(qint32 index) const;
    // Every slide the job wants is drawn: the office only waits for the document to be closed.
    // A hint for scheduling; a later copy still works.
    bool drawn = false;
    // Every slide the job wants was drawn ahead by the office's calls up to this one
    // (OfficeConnection::callsMade); 0: not so. Nothing of the deck needs the office any more,
    // which may take other work meanwhile. Set on the helper thread that draws ahead.
    std::atomic<std::uint64_t> drawnThrough = 0;
    // A presentation loaded ahead comes with the helper thread that draws its first slides,
    // and the switch that stops it.
    std::shared_ptr<std::atomic<bool>> stopDrawing;
    std::future<void> drawing;

    // Waits for the slides drawn ahead and drops them.
    void dropAhead();
    // The office has ended, but only after it drew every slide the job wants from this deck,
    // and through another deck's doing (it crashed or swelled in a call for that one): the
    // pictures stand. An office killed from outside spares nothing, as the deck the job is at
    // is the one a user sees it ended for.
    bool outlivedOffice() const;
};

// Loads the file at `path` (any bytes, see PathFromBytes), with its slides' text when `withText`
// asks for it; Failure with a description when it is
// missing, empty, unreadable, protected by a password or no presentation. A file the office
// cannot reach as it is (hidden by its sandbox, or a name that is not text) is loaded from a
// private copy.
std::shared_ptr<OfficeDocument> LoadPresentation(const std::shared_ptr<OfficeConnection>& office,
                                                 const QString& path, bool withText = false);

// Closes without saving, and removes the private copy. A document whose office has gone counts
// as closed.
void CloseDocument(OfficeDocument& document);

// Closes `component` without saving; one that vetoes closing is disposed of. Inside a call into
// its office; throws UNO exceptions.
void CloseComponent(const css::uno::Reference<css::lang::XComponent>& component);

}  // namespace slidevane
