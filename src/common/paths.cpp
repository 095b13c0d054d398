#include "common/paths.h"

#include <QStringList>

namespace slidevane {

namespace {
const QChar kSeparator = QLatin1Char('/');
const QString kDoubleSeparator = QStringLiteral("//");
}  // namespace

QString FileNameFromPath(const QString& path) {
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

QString NormalizePath(const QString& path) {
    // QString::replace scans left to right and does not rescan what it replaced, so three
    // separators become two, as the rule wants.
    if (!path.startsWith(kSeparator)) return QString(path).replace(kDoubleSeparator, kSeparator);
    qsizetype p = 0;
    while (p < path.size() && path.at(p) == kSeparator) ++p;
    // On POSIX "//" has no meaning of its own, so a leading run becomes exactly one separator.
    return kSeparator + path.mid(p).replace(kDoubleSeparator, kSeparator);
}

QString WithoutTrailingSeparators(const QString& folder) {
    qsizetype end = folder.size();
    while (end > 1 && folder.at(end - 1) == kSeparator) --end;
    return folder.left(end);
}

QString FolderPrefix(const QString& folder) {
    if (folder.isEmpty()) return folder;
    QStringList kept;
    for (const QString& part : folder.split(kSeparator, Qt::SkipEmptyParts))
        if (part != QLatin1String(".")) kept << part;
    const bool absolute = folder.startsWith(kSeparator);
    // "." alone, or "./.", is the working folder, never the root.
    if (kept.isEmpty()) return absolute ? QString(kSeparator) : QStringLiteral("./");
    return (absolute ? QString(kSeparator) : QString()) + kept.join(kSeparator) + kSeparator;
}

namespace {

constexpr char16_t kEscapedByte = 0xDC00;

// Character i of `path` stands for a byte that is not UTF-8. The second half of a character
// beyond the 16-bit range (many emoji) falls in the same range, but follows its first half.
bool isEscapedByte(const QString& path, qsizetype i) {
    const char16_t c = path.at(i).unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && path.at(i - 1).isHighSurrogate());
}

// The length of the valid UTF-8 sequence at `at`, or 0 when none starts there.
int validSequence(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (int i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

QString PathFromBytes(const QByteArray& bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int length = validSequence(bytes, at);
        if (length == 0) {
            path += QChar(char16_t(kEscapedByte | static_cast<unsigned char>(bytes.at(at))));
            ++at;
            continue;
        }
        path += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return path;
}

QByteArray PathBytes(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByte(path, i)) continue;
        bytes += path.mid(from, i - from).toUtf8();
        bytes += static_cast<char>(path.at(i).unicode() & 0xFF);
        from = i + 1;
    }
    bytes += path.mid(from).toUtf8();
    return bytes;
}

QString DisplayPath(const QString& path) {
    QString shown = path;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscapedByte(path, i)) shown[i] = QChar::ReplacementCharacter;
    return shown;
}

}  // namespace slidevane
