#pragma once

#include <QtGlobal>

#include <cstdint>
#include <mutex>

namespace slidevane {

// Where one deck of a job is in its life in the pool. docs/pool.md draws the transitions.
enum class DeckStage {
    Queued,          // announced by the job; no office has it yet
    Loading,         // an office loads it (ahead of the job, or for the job now)
    Loaded,          // loaded; the job draws its slides, or is yet to get there
    DrawingAhead,    // loaded ahead, and its first slides are being drawn on a helper thread
    DrawnThrough,    // every slide the job wants is drawn: the office only waits for the close
    Closing,         // the job closed it; its office closes it on a helper thread
    Closed,          // closed, or dropped before its office finished loading it
    OutlivedOffice,  // drawn through before another deck's call ended its office: it stands
    Failed,          // the load failed (or the file changed since): nothing of it is open
};

// The one place that says where a deck is, the slide the job wants of it, and the call into its
// office after which nothing of it needed the office any more. The program's thread and the
// helper threads that load, draw ahead and close it move it, only through the transitions below;
// a move the table does not allow is refused (false). Refused quietly, as a race allows: a
// helper thread that finishes after the job closed the deck, or a second mark of the same stage.
class DeckState {
  public:
    // `wantedSlide`: the one slide the job copies (from 1), as it announced; 0: all, in order.
    explicit DeckState(qint16 wantedSlide = 0, DeckStage stage = DeckStage::Queued);
    DeckState(const DeckState&) = delete;
    DeckState& operator=(const DeckState&) = delete;

    DeckStage stage() const;
    qint16 wantedSlide() const { return wantedSlide_; }

    // Whether `from` may move to `to` at all.
    static bool allowed(DeckStage from, DeckStage to);

    bool loading() { return move(DeckStage::Loading); }
    bool loaded() { return move(DeckStage::Loaded); }
    bool drawingAhead() { return move(DeckStage::DrawingAhead); }
    // Every slide the job wants is drawn, the office's last call for them being `call`
    // (OfficeConnection::callsMade); 0: drawn by the job, whose calls lay no office's end aside.
    // A call given after a 0 is recorded still; the first call given stays.
    bool drawnThrough(std::uint64_t call);
    bool closing() { return move(DeckStage::Closing); }
    bool closed() { return move(DeckStage::Closed); }
    bool failed() { return move(DeckStage::Failed); }
    bool outlivedOffice() { return move(DeckStage::OutlivedOffice); }

    // The job can use it: loaded and not closed.
    bool open() const;
    // The office still has work for it: loading it or drawing what the job wants.
    bool needsOffice() const;
    // The call after which the office had drawn all the job wants of it (see drawnThrough); 0:
    // none recorded.
    std::uint64_t drawnThroughCall() const;

  private:
    bool move(DeckStage to, std::uint64_t call = 0);

    const qint16 wantedSlide_;
    // Guarded by mutex_: read and moved from the program's thread and helper threads.
    mutable std::mutex mutex_;
    DeckStage stage_;
    std::uint64_t drawnThroughCall_ = 0;
};

}  // namespace slidevane
