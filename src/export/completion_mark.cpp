/*
 * Stores and reads the completion mark as an extended attribute on an image file. text() writes a
 * version word, the deck's size, its change time, the slide list and the deck name, separated by
 * blanks. FromText takes the first four words and keeps the rest as the name. slideRanges folds
 * runs of consecutive slide numbers into ranges, and slidesOf unfolds them again, refusing any
 * list that does not rise. PutCompletionMark writes through FileSystem, while ReadCompletionMark
 * calls lgetxattr on the path itself, so a link is not followed.
 */
#include "export/completion_mark.h"

#include "common/paths.h"
#include "platform/file_system.h"

#include <sys/xattr.h>

namespace slidevane {

namespace {

// In the user's namespace, which any owner of the file may write.
constexpr char kMarkAttribute[] = "user.slidevane.saved";
// The mark's first word; another layout takes another, and an old mark then reads as none.
constexpr char kMarkVersion[] = "slidevane-saved-1";

// "1-3,5,7-9"
QByteArray slideRanges(const QList<qint16>& slides) {
    QByteArray text;
    // Each pass stretches j over a run of consecutive numbers. For example, 1,2,3,5,7,8,9 gives
    // the runs 1..3, 5 and 7..9, written as "1-3,5,7-9".
    for (qsizetype i = 0; i < slides.size();) {
        qsizetype j = i;
        while (j + 1 < slides.size() && slides[j + 1] == slides[j] + 1) ++j;
        if (!text.isEmpty()) text += ',';
        text += QByteArray::number(slides[i]);
        if (j > i) text += '-' + QByteArray::number(slides[j]);
        i = j + 1;
    }
    return text;
}

std::optional<QList<qint16>> slidesOf(const QByteArray& ranges) {
    QList<qint16> slides;
    for (const QByteArray& range : ranges.split(',')) {
        const QList<QByteArray> ends = range.split('-');
        // A word with more than one dash, such as "1-2-3", is no range.
        if (ends.size() > 2) return std::nullopt;
        bool firstOk = false;
        bool lastOk = false;
        // A lone number such as "5" splits into one piece, so first and last are both 5.
        const int first = ends.first().toInt(&firstOk);
        const int last = ends.last().toInt(&lastOk);
        // The checks keep every slide between 1 and 32767, the qint16 range, with each range's end
        // not before its start.
        if (!firstOk || !lastOk || first < 1 || last < first || last > 32767) return std::nullopt;
        // Ranges must rise strictly. "3,2" and the overlapping "1-3,2-4" are both refused, so the
        // list comes back sorted and without duplicates.
        if (!slides.isEmpty() && first <= slides.last()) return std::nullopt;
        for (int k = first; k <= last; ++k) slides << static_cast<qint16>(k);
    }
    return slides;
}

}  // namespace

// "slidevane-saved-1 SIZE SECONDS.NANOSECONDS SLIDES NAME": the name last, as it may hold
// blanks.
QByteArray CompletionMark::text() const {
    return QByteArray(kMarkVersion) + ' ' + QByteArray::number(deck.size) + ' ' +
           QByteArray::number(deck.seconds) + '.' + QByteArray::number(deck.nanoseconds) + ' ' +
           slideRanges(slides) + ' ' + deckName;
}

std::optional<CompletionMark> CompletionMark::FromText(const QByteArray& text) {
    QList<QByteArray> words;
    qsizetype from = 0;
    // Exactly four blanks must be found. The deck name after the fourth blank may hold more blanks
    // of its own.
    for (int i = 0; i < 4; ++i) {
        const qsizetype blank = text.indexOf(' ', from);
        if (blank < 0) return std::nullopt;
        words << text.mid(from, blank - from);
        from = blank + 1;
    }
    if (words[0] != kMarkVersion) return std::nullopt;
    CompletionMark mark;
    mark.deckName = text.mid(from);
    bool sizeOk = false;
    mark.deck.size = words[1].toLongLong(&sizeOk);
    const QList<QByteArray> time = words[2].split('.');
    bool secondsOk = false;
    bool nanosecondsOk = false;
    if (time.size() == 2) {
        mark.deck.seconds = time[0].toLongLong(&secondsOk);
        mark.deck.nanoseconds = time[1].toLongLong(&nanosecondsOk);
    }
    const std::optional<QList<qint16>> slides = slidesOf(words[3]);
    if (!sizeOk || !secondsOk || !nanosecondsOk || !slides || mark.deckName.isEmpty())
        return std::nullopt;
    mark.slides = *slides;
    return mark;
}

int PutCompletionMark(FileSystem& fs, const QString& image, const CompletionMark& mark) {
    return fs.setFileAttribute(image, kMarkAttribute, mark.text());
}

std::optional<CompletionMark> ReadCompletionMark(const QString& image) {
    char buffer[8192];
    const ssize_t length =
        ::lgetxattr(PathBytes(image).constData(), kMarkAttribute, buffer, sizeof buffer);
    // A failed read (-1), or a value longer than the 8192-byte buffer, which fails with ERANGE,
    // reads as no mark.
    if (length <= 0) return std::nullopt;
    return CompletionMark::FromText(QByteArray(buffer, length));
}

}  // namespace slidevane
