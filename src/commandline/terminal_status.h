#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace slidevane {

// Standard error on a terminal, as rsync and pv use it: whole lines scroll as ever, and below
// them one status line is redrawn in place (carriage return, then clear to the end of the
// line). A whole line clears the status line first and draws it again below itself, so that
// reports and the summary are never mixed with it. Touched on the program's thread only.
class TerminalStatus {
  public:
    // `write`: bytes to the terminal as they are; `columns`: the terminal's width now (0: not
    // known); `now`: a monotonic clock in milliseconds.
    TerminalStatus(std::function<void(const QByteArray&)> write, std::function<int()> columns,
                   std::function<qint64()> now);

    // A whole line, under which the status line is drawn again.
    void writeLine(const QString& line);
    // The status line's new text; drawn at once when the last drawing is old enough, else with
    // the next one (drawing it for every change would cost more than the work it shows).
    void show(const QString& text);
    // The status line's new text, drawn at once.
    void showNow(const QString& text);
    // Clears the status line, which stays away until the next show.
    void clear();

    // The least time between two drawings.
    static constexpr qint64 kRedrawInterval = 200;

  private:
    void draw();

    std::function<void(const QByteArray&)> write_;
    std::function<int()> columns_;
    std::function<qint64()> now_;
    QString text_;
    bool drawn_ = false;     // the status line is on the terminal
    qint64 lastDrawn_ = -1;  // when it was last drawn; -1: never
};

}  // namespace slidevane
