#pragma once

#include "platform/office/deck_state.h"
#include "platform/office/load_ahead_queue.h"
#include "platform/slide_size.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace slidevane {

class OfficeConnection;
struct OfficeDocument;

// A presentation that an office loads, and whose first slides it draws, before the program asks
// for it: on a helper thread, in an office that no open presentation uses, while the program is
// still busy with the file before. The program takes it when it opens that file; anything that
// went wrong on the way only means the file is loaded the usual way then, so that what the user
// sees, failures included, does not depend on whether it was loaded ahead. Program's thread only;
// the helper thread it starts touches only its copies of the request and the deck's state.
class OfficePrefetch : public AheadLoad {
  public:
    struct Request {
        QString path;
        SlideSize size;
        // Drawn slides go to this path plus a number; the office writes them there.
        QString renderBase;
        // The most drawn pictures may take, in bytes; one slide is drawn whatever its size.
        qint64 pictureBudget = 0;
        // The slides' text is read with the deck.
        bool slideText = false;
        // Hidden slides will not be copied: none is drawn ahead.
        bool skipHidden = false;
        // The first slide (from 0) to draw, for a job that wants them all: another office draws
        // those before (DeckShare).
        qint32 firstSlide = 0;
    };

    // `startOffice`, when given: the office is still starting; the helper thread has it finish
    // first (false: it did not come up). `deck` (Loading) says the slide the job will copy, and
    // follows the load: Loaded, DrawingAhead, DrawnThrough once the office drew every slide the
    // job wants, or Failed.
    OfficePrefetch(std::shared_ptr<OfficeConnection> office, std::function<bool()> startOffice,
                   std::shared_ptr<DeckState> deck, Request request);
    // Stops drawing, waits for the helper thread, and closes what it loaded and nobody took.
    ~OfficePrefetch() override;
    OfficePrefetch(const OfficePrefetch&) = delete;
    OfficePrefetch& operator=(const OfficePrefetch&) = delete;

    const QString& path() const { return request_.path; }
    const std::shared_ptr<OfficeConnection>& office() const { return office_; }
    // Whether the deck is loaded (or failed to load), waiting at most `wait`.
    bool ready(std::chrono::milliseconds wait) const;

    // Stops drawing ahead; what is drawn stays.
    void stop() { *stop_ = true; }

    // The loaded presentation with its slides drawn or being drawn ahead; null when loading
    // failed, or the file is no longer the one that was loaded. Waits for the load.
    std::shared_ptr<OfficeDocument> take();

  private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Identity& other) const;
    };
    static std::optional<Identity> identify(const QString& path);

    // Program's thread only; the helper thread has its own copies of the connection, the request
    // and the shared pointers below.
    std::shared_ptr<OfficeConnection> office_;
    Request request_;
    std::optional<Identity> identity_;
    // Shared with the helper thread: each guards itself (a mutex, an atomic).
    std::shared_ptr<DeckState> deck_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::future<std::shared_ptr<OfficeDocument>> loaded_;
    std::future<void> task_;
    bool taken_ = false;
};

}  // namespace slidevane
