#include "platform/office/office_sandbox.h"

#include "common/paths.h"
#include "platform/office/child_input.h"
#include "platform/office/office_tunables.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace slidevane {

namespace {

// The seccomp program (classic BPF) that makes connect(2) fail with EACCES. System calls of
// another ABI than the program's own (32-bit or x32 on x86-64, where socketcall would reach
// connect by another number) fail altogether. Empty where the architecture is not known here.
QByteArray connectFilter() {
#if defined(__x86_64__)
    constexpr quint32 kArchitecture = AUDIT_ARCH_X86_64;
    constexpr quint32 kForeign = 0x40000000;  // the x32 system-call numbers
#elif defined(__aarch64__)
    constexpr quint32 kArchitecture = AUDIT_ARCH_AARCH64;
    constexpr quint32 kForeign = 0xffffffff;
#else
    return {};
#endif
#if defined(__x86_64__) || defined(__aarch64__)
    const sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kForeign, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_connect, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return QByteArray(reinterpret_cast<const char*>(program), sizeof program);
#endif
}

QString withoutSandbox(const QString& reason, bool installed = true) {
    return QStringLiteral(
               "Slidevane: the office runs without a sandbox: %1. %2 to keep it off "
               "the network and away from your files.")
        .arg(reason, installed ? QStringLiteral("See README for how to let bubblewrap run")
                               : QStringLiteral("Install the bubblewrap package (see README)"));
}

}  // namespace

OfficeSandbox::OfficeSandbox(bool enabled, QString bubblewrap, Warning warn)
    : enabled_(enabled),
      bubblewrap_(std::move(bubblewrap)),
      warn_(warn ? std::move(warn) : Warning(WarnOnStandardError)) {
    if (enabled_ && bubblewrap_.isEmpty())
        bubblewrap_ = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
}

bool OfficeSandbox::active() {
    std::lock_guard lock(probeMutex_);
    if (!usable_) probe();
    return *usable_;
}

std::vector<OfficeSandbox::Mount> OfficeSandbox::mounts() const {
    const QString root = QStringLiteral("/");
    const QString run = QStringLiteral("/run");
    const QString media = QStringLiteral("/run/media");
    const QString shares = QStringLiteral("/run/user/%1/gvfs").arg(::getuid());
    std::vector<Mount> view{
        // Everything the office reads, but nothing it may change.
        {QStringLiteral("--ro-bind"), root, root},
        {QStringLiteral("--dev"), {}, QStringLiteral("/dev")},
        {QStringLiteral("--proc"), {}, QStringLiteral("/proc")},
        // A read-only socket is still one to connect to: the session bus, the user's own
        // office, the display and the like live here, and are none of the office's business.
        {QStringLiteral("--tmpfs"), {}, run},
        // Decks on removable media and on network shares that the desktop mounted stay
        // readable.
        {QStringLiteral("--ro-bind-try"), media, media},
        {QStringLiteral("--ro-bind-try"), shares, shares},
    };
    for (const QString& sockets :
         {QStringLiteral("/tmp/.X11-unix"), QStringLiteral("/tmp/.ICE-unix")})
        if (QFileInfo(sockets).isDir()) view.push_back({QStringLiteral("--tmpfs"), {}, sockets});
    return view;
}

QStringList OfficeSandbox::isolation(bool filtered) const {
    QStringList arguments;
    for (const Mount& mount : mounts()) {
        arguments << mount.option;
        if (!mount.source.isEmpty()) arguments << mount.source;
        arguments << mount.target;
    }
    arguments << QStringLiteral("--unshare-net") << QStringLiteral("--unshare-pid")
              << QStringLiteral("--unshare-ipc") << QStringLiteral("--unshare-uts")
              << QStringLiteral("--cap-drop")
              << QStringLiteral("ALL")
              // No keystrokes pushed into the terminal the program was started from.
              << QStringLiteral("--new-session") << QStringLiteral("--die-with-parent");
    if (filtered) arguments << QStringLiteral("--seccomp") << QStringLiteral("3");
    return arguments;
}

bool OfficeSandbox::sees(const QByteArray& path) const {
    if (!path.startsWith('/')) return false;
    const std::vector<Mount> view = mounts();
    // The machine's own folder, at the same place: the last mount at or above `place` binds it.
    const auto shown = [&view](const QByteArray& place) {
        const Mount* last = nullptr;
        for (const Mount& mount : view) {
            const QByteArray target = PathBytes(mount.target);
            if (target == "/" || place == target || place.startsWith(target + '/')) last = &mount;
        }
        return last && !last->source.isEmpty() && last->source == last->target;
    };
    // The way the kernel in the sandbox goes: a link leads on from where it is read, and a
    // folder on the way that the sandbox hides ends the walk.
    constexpr int kMostLinks = 40;
    int links = 0;
    QList<QByteArray> ahead = path.split('/');
    QByteArray here;  // empty: the root
    while (!ahead.isEmpty()) {
        const QByteArray part = ahead.takeFirst();
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") {
            here.truncate(std::max<qsizetype>(0, here.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = here + '/' + part;
        struct stat status {};
        if (!shown(next) || ::lstat(next.constData(), &status) != 0) return false;
        if (!S_ISLNK(status.st_mode)) {
            here = next;
            continue;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.constData(), target.data(), target.size());
        if (length <= 0 || length >= target.size() || ++links > kMostLinks) return false;
        target.truncate(length);
        if (target.startsWith('/')) here.clear();
        ahead = target.split('/') + ahead;
    }
    return shown(here.isEmpty() ? QByteArray("/") : here);
}

OfficeSandbox::Command OfficeSandbox::wrap(const QString& program, const QStringList& arguments,
                                           const QStringList& writable,
                                           const QString& socketFolder) const {
    const QByteArray filter = connectFilter();
    QStringList wrapped = isolation(!filter.isEmpty());
    for (const QString& folder : writable) {
        // Bound where the links lead: a bind mount on a path through a symbolic link (a home
        // folder elsewhere, say) has no place to go in the read-only view.
        const QString real = QFileInfo(folder).canonicalFilePath();
        const QString path = real.isEmpty() ? folder : real;
        wrapped << QStringLiteral("--bind") << path << path;
    }
    // With /tmp read-only the office puts its pipes where OSL_SOCKET_PATH says; a relative
    // path from a working folder inside the socket folder keeps the socket's address short,
    // however long the folder's path.
    wrapped << QStringLiteral("--chdir") << socketFolder << QStringLiteral("--") << program
            << arguments << QStringLiteral("-env:OSL_SOCKET_PATH=.");
    return {bubblewrap_, wrapped, filter};
}

void OfficeSandbox::probe() {
    usable_ = false;
    if (!enabled_) return;
    if (bubblewrap_.isEmpty() || !QFileInfo(bubblewrap_).isExecutable()) {
        warn_(withoutSandbox(QStringLiteral("bubblewrap (bwrap) was not found"), false));
        return;
    }
    // The same isolation the office gets, around a program that does nothing.
    const QByteArray filter = connectFilter();
    QProcess trial;
    trial.setProgram(bubblewrap_);
    trial.setArguments(isolation(!filter.isEmpty())
                       << QStringLiteral("--") << QStringLiteral("true"));
    int input = -1;
    if (!filter.isEmpty()) {
        input = ChildInputFile(filter, "slidevane-office-probe");
        if (input < 0) {
            warn_(withoutSandbox(QStringLiteral("no descriptor for its filter")));
            return;
        }
        trial.setChildProcessModifier([input] { PlaceChildInput(input, 3); });
    }
    const auto closeInput = qScopeGuard([input] {
        if (input >= 0) ::close(input);
    });
    trial.setStandardInputFile(QProcess::nullDevice());
    trial.setStandardOutputFile(QProcess::nullDevice());
    trial.start();
    if (!trial.waitForFinished(int(kSandboxTrialWait.count()))) {
        trial.kill();
        trial.waitForFinished(int(kSandboxTrialWait.count()));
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
