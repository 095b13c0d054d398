/*
 * Keeps the state of a job's progress, deck by deck, and shows it either as a status line on a
 * terminal or as one JSON line for each finished deck. starting and finished bracket each deck:
 * starting names it and starts a timer that redraws the line while it works; finished counts it,
 * stops the timer, and then redraws the line or writes its record. Counts of decks done and decks
 * actually drawn feed the time estimate, while the elapsed time and image count are read afresh
 * through the callbacks whenever the text is built. end removes the line before the summary.
 */
#include "commandline/job_progress.h"

#include "commandline/terminal_status.h"
#include "common/json_path.h"
#include "common/paths.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace slidevane {

// terminal_ is kept only for Terminal output, so Json or None output never draws on the terminal
// even when one is given.
JobProgress::JobProgress(ProgressOutput output, TerminalStatus* terminal,
                         std::function<void(const QString&)> writeLine, qsizetype decks,
                         std::function<qint64()> elapsed, std::function<qint64()> imagesWritten)
    : output_(output),
      terminal_(output == ProgressOutput::Terminal ? terminal : nullptr),
      writeLine_(std::move(writeLine)),
      elapsed_(std::move(elapsed)),
      imagesWritten_(std::move(imagesWritten)),
      decks_(decks) {
    // The time so far and the images of a long deck move on while it is at work.
    if (terminal_ && QCoreApplication::instance()) {
        // The timer needs an application object to deliver its timeouts; without one, the line is
        // redrawn only in starting and finished.
        ticks_ = std::make_unique<QTimer>();
        ticks_->setInterval(static_cast<int>(TerminalStatus::kRedrawInterval));
        QObject::connect(ticks_.get(), &QTimer::timeout, ticks_.get(),
                         [this] { terminal_->show(statusText()); });
    }
}

JobProgress::~JobProgress() = default;

QString JobProgress::Duration(qint64 milliseconds) {
    // Negative times count as zero, and below an hour the minutes are not padded: 65000 ms gives
    // "1:05", and 43209000 ms gives 43209 s, so "12:00:09".
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    const QChar zero = QLatin1Char('0');
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

QString JobProgress::statusText() const {
    const qint64 elapsed = elapsed_();
    const qint64 images = imagesWritten_();
    QString text = QStringLiteral("%1/%2 decks  %3 %4  %5 elapsed")
                       .arg(done_)
                       .arg(decks_)
                       .arg(images)
                       .arg(images == 1 ? QStringLiteral("image") : QStringLiteral("images"))
                       .arg(Duration(elapsed));
    // Skipped decks take no time: the rest is estimated from the decks really saved.
    if (drawn_ > 0 && done_ < decks_) {
        // Average time per drawn deck, applied to every deck not yet done: with 6 of 10 done, 4 of
        // them drawn, and 60000 ms elapsed, each is 15000 ms and "about 1:00 left" follows.
        const double each = static_cast<double>(elapsed) / static_cast<double>(drawn_);
        text += QStringLiteral("  about %1 left")
                    .arg(Duration(std::llround(each * static_cast<double>(decks_ - done_))));
    }
    if (!current_.isEmpty()) text += QStringLiteral("  ") + current_;
    return text;
}

void JobProgress::starting(const QString& path) {
    current_ = DisplayPath(FileNameFromPath(path));
    // A name may hold any byte but "/": control characters (a line feed, an escape sequence)
    // would move or repaint the terminal instead of showing.
    for (QChar& c : current_)
        if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
    if (terminal_) terminal_->show(statusText());
    // Restarted for every deck at the interval TerminalStatus uses between redraws, so a ticking
    // redraw is not throttled away.
    if (ticks_) ticks_->start();
}

void JobProgress::finished(const QString& path, DeckOutcome outcome, int images) {
    // done_ counts every outcome, so the estimate prices skipped decks still to come as if they
    // will be drawn.
    ++done_;
    if (outcome != DeckOutcome::Skipped) ++drawn_;
    current_.clear();
    if (ticks_) ticks_->stop();
    if (terminal_) {
        // The last deck is always shown; the others as often as the terminal is redrawn.
        if (done_ == decks_)
            terminal_->showNow(statusText());
        else
            terminal_->show(statusText());
    }
    if (output_ != ProgressOutput::Json) return;
    QJsonObject record;
    // The count after incrementing, so "deck" is the place in the order decks finished, starting
    // at 1.
    record.insert(QStringLiteral("deck"), static_cast<qint64>(done_));
    record.insert(QStringLiteral("decks"), static_cast<qint64>(decks_));
    PutJsonPath(record, QStringLiteral("path"), path);
    record.insert(QStringLiteral("status"), outcome == DeckOutcome::Saved     ? "saved"
                                            : outcome == DeckOutcome::Skipped ? "skipped"
                                                                              : "failed");
    record.insert(QStringLiteral("images"), images);
    // Milliseconds from the callback become fractional seconds.
    record.insert(QStringLiteral("elapsed"), static_cast<double>(elapsed_()) / 1000.0);
    writeLine_(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

void JobProgress::end() {
    if (terminal_) terminal_->clear();
}

}  // namespace slidevane
