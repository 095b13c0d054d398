#pragma once

#include "platform/office/deck_state.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace slidevane {

// Which office a deck is in, as the scheduler tells them apart: the same for as long as one
// office process serves a slot, another once the slot's office is replaced; 0: none.
using OfficeKey = std::uintptr_t;

// A deck an office loads ahead, as the scheduler holds it: its office's work on it is stopped,
// and what it loaded closed, when it goes. The pool's loads are OfficePrefetch.
class AheadLoad {
  public:
    virtual ~AheadLoad() = default;
};

// The presentations a job will open next, in list order, with each one's state, and those of
// them that offices are loading ahead. Loads are handed out in list order only, so the decks the
// job reaches first are the ones that are ready first. Program's thread only (the deck states
// it holds are shared with helper threads, and guard themselves).
class LoadAheadQueue {
  public:
    // A new job: `paths` in order, copying `slide` from each (from 1; 0: all). What was loaded
    // ahead for the same first files and the same slide stays; the rest is closed.
    void expect(const QStringList& paths, qint16 slide);

    // What the job gets when it opens a file: the load made ahead (none when there was none),
    // and the slide the job announced it copies (0 for a file it did not announce).
    struct Reached {
        std::unique_ptr<AheadLoad> load;
        std::shared_ptr<DeckState> deck;
        qint16 wantedSlide = 0;
    };
    // The job opens `path`: the files before it are passed, and what was loaded ahead of `path`
    // itself is handed over. A file the job did not announce changes nothing.
    Reached reach(const QString& path);

    // The first file no office loads yet, when every file before it is being loaded.
    std::optional<QString> nextToLoad() const;
    // That file's state, for the office that loads it ahead now: the state moves to Loading.
    std::shared_ptr<DeckState> nextDeck() const;
    // An office loads that file ahead.
    void loading(OfficeKey office, std::unique_ptr<AheadLoad> load);
    // The load ahead of `path`, none when no office loads it.
    AheadLoad* loadOf(const QString& path) const;
    // Whether a load ahead in `office` still needs it.
    bool working(OfficeKey office) const;
    // How many loads ahead `office` holds, done or not.
    int holds(OfficeKey office) const;
    // The place among the files to come of the first one `office` loads ahead; none: it loads
    // none.
    std::optional<std::size_t> firstHeld(OfficeKey office) const;
    // Closes everything loaded ahead and forgets the files.
    void clear();

  private:
    struct Entry {
        QString path;
        std::shared_ptr<DeckState> deck;
        OfficeKey office = 0;
        std::unique_ptr<AheadLoad> load;
    };
    // Program's thread only.
    std::deque<Entry> upcoming_;
};

}  // namespace slidevane
