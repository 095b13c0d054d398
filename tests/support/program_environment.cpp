/*
 * Gives tests the built program's path and an environment for starting it, which is the inherited
 * environment made headless with HOME, the XDG config and cache folders and TMPDIR pointed at the
 * given folders.
 */
#include "support/program_environment.h"

#include <QDir>

namespace slidevane::testing {

QString BuiltProgram() {
    return QStringLiteral(SLIDEVANE_BINARY_DIR "/slidevane");
}

QProcessEnvironment ProgramEnvironment(const QString& home, const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    // The config and cache folders are only named as home/config and home/cache here; nothing in
    // this function creates them.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    return env;
}

}  // namespace slidevane::testing
