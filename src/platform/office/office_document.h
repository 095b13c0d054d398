#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/office/deck_state.h"
#include "platform/office/office_scheduler.h"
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

class DeckShare;
class OfficeConnection;

// A presentation loaded in the office (read-only, hidden, never stored). Made by the thread that
// loads it; then the job's, but for the helper thread that draws its first slides ahead (which
// fills `ahead` before the job takes the deck, and moves `deck`) and the one that closes it.
struct OfficeDocument {
    OfficeDocument() = default;
    // Removes the private copy, should the document go without being closed.
    ~OfficeDocument();
    OfficeDocument(const OfficeDocument&) = delete;
    OfficeDocument& operator=(const OfficeDocument&) = delete;

    // Set by the thread that loads it before anyone else sees the document; then read by the
    // job's thread and the helpers, and let go of by the one thread that closes it.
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
    // Where the deck is in its life (open, drawn through, closing...) and the slide the job
    // wants of it. Any thread: it guards itself, as helper threads move it.
    std::shared_ptr<DeckState> deck;
    // The next slides, in order, drawn on helper threads while the program handles the
    // current one. The job's thread (the prefetch's helper fills them before the job takes the
    // deck; the pictures are futures, answered by the helpers).
    struct Ahead {
        qint32 index;
        std::future<QImage> picture;  // null when drawing failed
    };
    std::deque<Ahead> ahead;
    qint32 lastCopied = 0;
    // The job copies no hidden slide, as it announced.
    bool skipHidden = false;
    // The first slide from `index` on (from 0) the job copies; slideCount when none is left.
    qint32 nextWanted(qint32 index) const;
    // A presentation loaded ahead comes with the helper thread that draws its first slides,
    // and the switch that stops it (atomic, shared with that thread). The job's thread.
    std::shared_ptr<std::atomic<bool>> stopDrawing;
    std::future<void> drawing;
    // The last part of the deck, drawn by another office for the job; none when it is not
    // split. The job's thread. Held by this document alone: shared only so that the document
    // can be destroyed where a share is not known.
    std::shared_ptr<DeckShare> share;
    // The file, while an office that becomes idle may still take the deck's last part (the job
    // wants every slide of a deck it announced); empty once split or when it cannot be. The
    // job's thread.
    QString splitPath;

    // Waits for the slides drawn ahead and drops them.
    void dropAhead();
    // What the end of its office, if it ended, means for the deck (OfficeScheduler::blame):
    // Spared when it ended only after it drew every slide the job wants from this deck, through
    // another deck's doing (it crashed or swelled in a call for that one): the pictures stand.
    OfficeScheduler::Verdict verdict();
};

// Loads the file at `path` (any bytes, see PathFromBytes) as `deck` (Loading; it moves to Loaded
// or Failed; none: a deck of its own that wants every slide), with its slides' text when `withText`
// asks for it; Failure with a description when it is missing, empty, unreadable, protected by a
// password or no presentation. A file the office cannot reach as it is (hidden by its sandbox, or a
// name that is not text) is loaded from a private copy.
std::shared_ptr<OfficeDocument> LoadPresentation(const std::shared_ptr<OfficeConnection>& office,
                                                 const QString& path,
                                                 std::shared_ptr<DeckState> deck = {},
                                                 bool withText = false);

// Closes without saving, and removes the private copy. A document whose office has gone counts
// as closed.
void CloseDocument(OfficeDocument& document);

// Closes `component` without saving; one that vetoes closing is disposed of. Inside a call into
// its office; throws UNO exceptions.
void CloseComponent(const css::uno::Reference<css::lang::XComponent>& component);

}  // namespace slidevane
