/*
 * Replays terminal output byte by byte, keeping the current line and a cursor column. A line feed
 * finishes the line, and a carriage return moves back to column 0 so later bytes overwrite. An
 * erase sequence cuts the line at the cursor and, right after a return, records the text drawn
 * since.
 */
#include "support/terminal_screen.h"

namespace slidevane::testing {

TerminalScreen ReadTerminal(const QByteArray& bytes) {
    TerminalScreen screen;
    QByteArray line;
    qsizetype column = 0;
    QByteArray inPlace;  // what was written since the last carriage return
    bool afterReturn = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            screen.lines << QString::fromLocal8Bit(line);
            line.clear();
            column = 0;
            afterReturn = false;
        } else if (c == '\r') {
            column = 0;
            inPlace.clear();
            afterReturn = true;
        } else if (c == '\x1b' && bytes.mid(i, 3) == "\x1b[K") {
            line.truncate(column);
            // For "\rloading\x1b[K", drawn gets "loading"; an erase with nothing written since the
            // return records nothing.
            if (afterReturn && !inPlace.isEmpty()) screen.drawn << QString::fromLocal8Bit(inPlace);
            afterReturn = false;
            // Skips the '[' and 'K'; any other escape byte is treated as an ordinary character.
            i += 2;
        } else {
            // Bytes overwrite at the cursor, so "abc\rX" leaves the line as "Xbc".
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
            inPlace += c;
        }
    }
    // The text after the last line feed, not yet finished, becomes current.
    screen.current = QString::fromLocal8Bit(line);
    return screen;
}

}  // namespace slidevane::testing
