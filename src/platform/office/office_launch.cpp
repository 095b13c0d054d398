/*
 * Builds what one office start runs: the command line, the environment and, when sandboxed, the
 * wrapped program. The pipe name joins the program's marker, its process id and 64 random bits as
 * 16 lowercase hex digits, the form RemoveStaleOfficePipes later parses. It goes into an --accept
 * argument after the common office arguments. The environment picks the svp plugin, puts TMPDIR in
 * the folder's "tmp" and ensures a UTF-8 locale.
 */
#include "platform/office/office_launch.h"

#include "platform/office/office_sandbox.h"
#include "platform/office/running_offices.h"
#include "platform/office_command_line.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <unistd.h>

namespace slidevane {

namespace {

// The office draws without a display and needs a UTF-8 locale for non-ASCII file names.
QProcessEnvironment officeEnvironment(const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    const auto isUtf8 = [](const QString& locale) {
        return locale.contains(QLatin1String("UTF-8"), Qt::CaseInsensitive) ||
               locale.contains(QLatin1String("utf8"), Qt::CaseInsensitive);
    };
    const QString all = env.value(QStringLiteral("LC_ALL"));
    const QString lang = env.value(QStringLiteral("LANG"));
    // A set LC_ALL overrides LANG, so only it is checked then. With LC_ALL empty and LANG
    // "de_DE.utf8" nothing changes; with LANG "C" LC_ALL becomes C.UTF-8.
    if (!(all.isEmpty() ? isUtf8(lang) : isUtf8(all))) {
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }
    return env;
}

}  // namespace

OfficeLaunch OfficeLaunch::make(const QString& office, const QString& profile,
                                const QString& folder, const QStringList& writable,
                                const OfficeSandbox* sandbox) {
    OfficeLaunch launch;
    launch.pipeName = QStringLiteral("%1%2-%3")
                          .arg(QLatin1String(kOwnOfficeMarker))
                          .arg(::getpid())
                          .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QStringList arguments =
        OfficeCommandLine(profile) +
        QStringList{
            QStringLiteral("--nodefault"),
            QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext")
                .arg(launch.pipeName),
        };
    launch.environment =
        officeEnvironment(QDir(folder).filePath(QStringLiteral("tmp"))).toStringList();
    if (!sandbox) {
        launch.program = office;
        launch.arguments = arguments;
        return launch;
    }
    // The sandbox may write only to the profile, the folder and the caller's extra paths, in that
    // order.
    OfficeSandbox::Command wrapped =
        sandbox->wrap(office, arguments, QStringList{profile, folder} + writable, folder);
    launch.program = std::move(wrapped.program);
    launch.arguments = std::move(wrapped.arguments);
    launch.descriptor3 = std::move(wrapped.descriptor3);
    return launch;
}

}  // namespace slidevane
