/*
 * Writes warning lines to standard error and finds the office program to start: the build's office
 * program folder is looked at first, then the folder of the soffice found on the search path.
 */
#include "platform/office/office_settings.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

namespace slidevane {

void WarnOnStandardError(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

QString FindOfficeProgram() {
    QStringList candidates{QStringLiteral(SLIDEVANE_OFFICE_PROGRAM_DIR "/soffice.bin")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!onPath.isEmpty()) {
        // The canonical path follows symbolic links, so a soffice on the path that links into an
        // install folder leads to the soffice.bin beside the real file.
        candidates.append(QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath() +
                          QStringLiteral("/soffice.bin"));
    }
    // The first executable file wins, so the build's folder comes before the search path.
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    }
    return {};
}

}  // namespace slidevane
