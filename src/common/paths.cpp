#include "common/paths.h"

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

}  // namespace slidevane
