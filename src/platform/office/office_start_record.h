#pragma once

#include <QString>

#include <mutex>

namespace slidevane {

class Failure;

// The offices of one engine that failed to start in a row. An office that does not start for
// one deck mostly does not start for the next either (LibreOffice broken or missing pieces, a
// machine out of memory), and each try may cost the whole start timeout; after a few in a row
// the engine reports the decks left at once with the last start's failure instead. Any start
// that succeeds clears it. Starts finish on helper threads too, so any thread may use it.
class OfficeStartRecord {
  public:
    // Failed starts in a row after which no more are tried.
    static constexpr int kFailuresToGiveUp = 2;

    void succeeded();
    void failed(const Failure& failure);
    // Tries again from the next start on (a new job, say).
    void clear();

    int failuresInARow() const;
    // kFailuresToGiveUp starts or more failed in a row.
    bool givenUp() const;
    // What the last failed start said ("Cannot start the office: ..."), as a failure to report
    // for a deck that gets no office; empty while none failed.
    Failure lastFailure() const;

  private:
    mutable std::mutex mutex_;
    int failures_ = 0;
    int number_ = 0;
    QString description_;
};

}  // namespace slidevane
