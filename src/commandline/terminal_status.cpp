#include "commandline/terminal_status.h"

namespace slidevane {

namespace {

// Carriage return, then erase to the end of the line.
constexpr char kClearLine[] = "\r\x1b[K";
// Where the terminal's width is not known.
constexpr int kUsualColumns = 80;

}  // namespace

TerminalStatus::TerminalStatus(std::function<void(const QByteArray&)> write,
                               std::function<int()> columns, std::function<qint64()> now)
    : write_(std::move(write)), columns_(std::move(columns)), now_(std::move(now)) {}

void TerminalStatus::writeLine(const QString& line) {
    QByteArray bytes;
    if (drawn_) bytes = kClearLine;
    bytes += line.toLocal8Bit() + '\n';
    write_(bytes);
    drawn_ = false;
    if (!text_.isEmpty()) draw();
}

void TerminalStatus::show(const QString& text) {
    text_ = text;
    const qint64 now = now_();
    if (lastDrawn_ < 0 || now - lastDrawn_ >= kRedrawInterval) draw();
}

void TerminalStatus::showNow(const QString& text) {
    text_ = text;
    draw();
}

void TerminalStatus::clear() {
    text_.clear();
    if (drawn_) write_(kClearLine);
    drawn_ = false;
}

void TerminalStatus::draw() {
    // Short of the last column: a line that fills it wraps on some terminals, and the carriage
    // return would then redraw only its second half.
    const int columns = columns_ ? columns_() : 0;
    const qsizetype room = (columns > 1 ? columns : kUsualColumns) - 1;
    write_(QByteArray("\r") + text_.left(room).toLocal8Bit() + "\x1b[K");
    drawn_ = true;
    lastDrawn_ = now_();
}

}  // namespace slidevane
