#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace slidevane::testing {

// What a terminal shows after `bytes` (carriage return, "erase to the end of the line" and
// line feed understood): the finished lines, the line the cursor is on, and every text drawn
// in place (after a carriage return, up to an erase), in order.
struct TerminalScreen {
    QStringList lines;
    QString current;
    QStringList drawn;
};

TerminalScreen ReadTerminal(const QByteArray& bytes);

}  // namespace slidevane::testing
