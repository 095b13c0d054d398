#pragma once

#include "platform/office/deck_state.h"
#include "platform/office/load_ahead_queue.h"

#include <QString>

#include <memory>

namespace slidevane {

// The offices of a pool as the scheduler sees them and acts on them, by their place in the
// pool (0: the first, which serves the job's own loads). The pool answers it over its slots; a
// test answers it with a fake office. Called on the program's thread only.
class SchedulerOffices {
  public:
    enum class State {
        Free,      // no office, or one that has ended: the next load ahead starts one
        Starting,  // a start in the background is under way
        Running,   // it runs and answers
    };

    virtual ~SchedulerOffices() = default;

    virtual int count() const = 0;
    // Its state now. A start in the background that has finished is settled first.
    virtual State state(int office) = 0;
    // Which office holds the place now (see OfficeKey); 0: none.
    virtual OfficeKey key(int office) const = 0;
    // Starts an office in the place, in the background; false when none is started (it failed,
    // or starts failed too often to try again for every file).
    virtual bool start(int office) = 0;
    // Has the office load `path` ahead as `deck` (whose stage is Loading by then), drawing its
    // first slides within `pictureBudget` bytes.
    virtual std::unique_ptr<AheadLoad> loadAhead(int office, const QString& path,
                                                 std::shared_ptr<DeckState> deck,
                                                 qint64 pictureBudget) = 0;
};

}  // namespace slidevane
