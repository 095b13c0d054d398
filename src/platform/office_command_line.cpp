/*
 * Builds the fixed argument list for a headless office run, passing the profile folder as a fully
 * encoded file URL in -env:UserInstallation.
 */
#include "platform/office_command_line.h"

#include <QUrl>

namespace slidevane {

QStringList OfficeCommandLine(const QString& profileFolder) {
    // The profile is addressed by URL.
    return {
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
    };
}

}  // namespace slidevane
