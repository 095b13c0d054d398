#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace slidevane {

class TerminalStatus;

// How a job shows its progress on standard error (--progress).
enum class ProgressOutput {
    Terminal,  // a status line redrawn in place, only when standard error is a terminal
    Json,      // one JSON object a line for each deck done, for programs that watch the job
    None,
};

// What became of a deck.
enum class DeckOutcome { Saved, Skipped, Failed };

// A job's progress, deck by deck: on a terminal, the decks done of all, the images written,
// the time so far and an estimate of the rest, with the deck at work, drawn again while a deck
// is at work whenever the job lets the event loop run (once a slide); or, as JSON, one compact
// object a line for each deck done: {"deck": its place in this run's list (from 1), "decks":
// how many, "path", "status": "saved", "skipped" or "failed", "images": written for it,
// "elapsed": seconds since the job began}. Touched on the program's thread only.
class JobProgress {
  public:
    // `terminal`: where the status line goes, none when standard error is not a terminal;
    // `writeLine`: one whole line on standard error; `elapsed`: milliseconds since the job
    // began; `imagesWritten`: the job's images so far, those of the deck at work included.
    JobProgress(ProgressOutput output, TerminalStatus* terminal,
                std::function<void(const QString&)> writeLine, qsizetype decks,
                std::function<qint64()> elapsed, std::function<qint64()> imagesWritten);
    ~JobProgress();
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

    void starting(const QString& path);
    void finished(const QString& path, DeckOutcome outcome, int images);
    // Before the summary: the status line goes.
    void end();

    // "1:05", "12:00:09".
    static QString Duration(qint64 milliseconds);

  private:
    QString statusText() const;

    ProgressOutput output_;
    TerminalStatus* terminal_;
    std::function<void(const QString&)> writeLine_;
    std::function<qint64()> elapsed_;
    std::function<qint64()> imagesWritten_;
    qsizetype decks_;
    qsizetype done_ = 0;
    qsizetype drawn_ = 0;            // done and not skipped: what the estimate learns from
    QString current_;                // the deck at work, by its name
    std::unique_ptr<QTimer> ticks_;  // redraws the line while a deck is at work
};

}  // namespace slidevane
