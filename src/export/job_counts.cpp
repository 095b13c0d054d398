/*
 * Builds the line shown under a job's "Done.": images written, files with problems or "no
 * problems", then any files not attempted and the cause that ended the job.
 */
#include "export/job_counts.h"

#include <QLocale>

namespace slidevane {

namespace {

// English grouping, so 1234 gives "1,234"; only exactly 1 is singular, and 0 gives "0 images".
QString counted(int n, const QString& one, const QString& many) {
    return QLocale(QLocale::English).toString(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

}  // namespace

QString JobCountsText(const JobCounts& counts) {
    QString text = counted(counts.images, QStringLiteral("image"), QStringLiteral("images"));
    text += counts.filesWithProblems == 0
                ? QStringLiteral(", no problems")
                : QStringLiteral(", ") + counted(counts.filesWithProblems,
                                                 QStringLiteral("file with problems"),
                                                 QStringLiteral("files with problems"));
    // With 20 listed and 3 attempted, 17 files are reported as not attempted.
    const int notAttempted = counts.listed - counts.attempted;
    if (notAttempted > 0)
        text += QStringLiteral(", ") + counted(notAttempted, QStringLiteral("file not attempted"),
                                               QStringLiteral("files not attempted"));
    // The cause shows only when files were left.
    if (notAttempted > 0 && !counts.endCause.isEmpty())
        text += QStringLiteral(": ") + counts.endCause;
    return text;
}

}  // namespace slidevane
