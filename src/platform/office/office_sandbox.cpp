#include "platform/office/office_sandbox.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace slidevane {

namespace {

constexpr int kProbeMilliseconds = 10000;

void writeToStandardError(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

QString withoutSandbox(const QString& reason) {
    return QStringLiteral(
               "Slidevane: the office runs without a sandbox: %1. Install the bubblewrap package "
               "to keep it off the network and away from your files (see README).")
        .arg(reason);
}

}  // namespace

OfficeSandbox::OfficeSandbox(bool enabled, QString bubblewrap, Warning warn)
    : enabled_(enabled),
      bubblewrap_(std::move(bubblewrap)),
      warn_(warn ? std::move(warn) : Warning(writeToStandardError)) {
    if (enabled_ && bubblewrap_.isEmpty())
        bubblewrap_ = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
}

bool OfficeSandbox::active() {
    if (!usable_) probe();
    return *usable_;
}

QStringList OfficeSandbox::isolation() const {
    QStringList arguments{
        // Everything the office reads, but nothing it may change.
        QStringLiteral("--ro-bind"), QStringLiteral("/"), QStringLiteral("/"),
        QStringLiteral("--dev"), QStringLiteral("/dev"), QStringLiteral("--proc"),
        QStringLiteral("/proc"),
        // A read-only socket is still one to connect to: the session bus, the user's own
        // office, the display and the like live here, and are none of the office's business.
        QStringLiteral("--tmpfs"), QStringLiteral("/run")};
    for (const QString& sockets :
         {QStringLiteral("/tmp/.X11-unix"), QStringLiteral("/tmp/.ICE-unix")})
        if (QFileInfo(sockets).isDir()) arguments << QStringLiteral("--tmpfs") << sockets;
    arguments << QStringLiteral("--unshare-net") << QStringLiteral("--unshare-pid")
              << QStringLiteral("--unshare-ipc") << QStringLiteral("--unshare-uts")
              << QStringLiteral("--cap-drop")
              << QStringLiteral("ALL")
              // No keystrokes pushed into the terminal the program was started from.
              << QStringLiteral("--new-session") << QStringLiteral("--die-with-parent");
    return arguments;
}

OfficeSandbox::Command OfficeSandbox::wrap(const QString& program, const QStringList& arguments,
                                           const QStringList& writable,
                                           const QString& socketFolder) const {
    QStringList wrapped = isolation();
    for (const QString& folder : writable) wrapped << QStringLiteral("--bind") << folder << folder;
    // With /tmp read-only the office puts its pipes where OSL_SOCKET_PATH says; a relative
    // path from a working folder inside the socket folder keeps the socket's address short,
    // however long the folder's path.
    wrapped << QStringLiteral("--chdir") << socketFolder << QStringLiteral("--") << program
            << arguments << QStringLiteral("-env:OSL_SOCKET_PATH=.");
    return {bubblewrap_, wrapped};
}

void OfficeSandbox::probe() {
    usable_ = false;
    if (!enabled_) return;
    if (bubblewrap_.isEmpty() || !QFileInfo(bubblewrap_).isExecutable()) {
        warn_(withoutSandbox(QStringLiteral("bubblewrap (bwrap) was not found")));
        return;
    }
    // The same isolation the office gets, around a program that does nothing.
    QProcess trial;
    trial.setProgram(bubblewrap_);
    trial.setArguments(isolation() << QStringLiteral("--") << QStringLiteral("true"));
    trial.setStandardInputFile(QProcess::nullDevice());
    trial.setStandardOutputFile(QProcess::nullDevice());
    trial.start();
    if (!trial.waitForFinished(kProbeMilliseconds)) {
        trial.kill();
        trial.waitForFinished(kProbeMilliseconds);
        warn_(withoutSandbox(QStringLiteral("bubblewrap did not start (%1)")
                                 .arg(trial.error() == QProcess::FailedToStart
                                          ? trial.errorString()
                                          : QStringLiteral("no answer"))));
        return;
    }
    if (trial.exitStatus() != QProcess::NormalExit || trial.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(trial.readAllStandardError())
                                 .trimmed()
                                 .section(QLatin1Char('\n'), 0, 0);
        warn_(withoutSandbox(QStringLiteral("this system does not let bubblewrap isolate it (%1)")
                                 .arg(said.isEmpty()
                                          ? QStringLiteral("exit code %1").arg(trial.exitCode())
                                          : said)));
        return;
    }
    usable_ = true;
}

}  // namespace slidevane
