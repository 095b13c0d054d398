#include "platform/office/office_process.h"

#include "platform/office/child_input.h"
#include "platform/office/office_tunables.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace slidevane {

namespace {

// NUL-terminated copies and the pointer array execve wants, made before fork: the child may
// not allocate.
struct CStrings {
    explicit CStrings(const QStringList& texts) {
        for (const QString& text : texts) bytes.push_back(QFile::encodeName(text));
        for (QByteArray& b : bytes) pointers.push_back(b.data());
        pointers.push_back(nullptr);
    }
    std::vector<QByteArray> bytes;
    std::vector<char*> pointers;
};

}  // namespace

OfficeProcess::~OfficeProcess() {
    if (pid_ > 0) kill();
}

bool OfficeProcess::start(const QString& program, const QStringList& arguments,
                          const QStringList& environment, QString* error,
                          const QByteArray& descriptor3) {
    CStrings argv(QStringList{program} + arguments);
    CStrings envp(environment);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        if (error) *error = QStringLiteral("/dev/null cannot be opened.");
        return false;
    }
    const int input =
        descriptor3.isEmpty() ? -1 : ChildInputFile(descriptor3, "slidevane-office-input");
    if (!descriptor3.isEmpty() && input < 0) {
        ::close(devNull);
        if (error) *error = QStringLiteral("no descriptor for its input.");
        return false;
    }
    const auto closeInput = [input] {
        if (input >= 0) ::close(input);
    };
    // The child reports a failed exec through this pipe, which closes unread on success.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        ::close(devNull);
        closeInput();
        if (error) *error = QStringLiteral("no pipe for the start.");
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have ended between fork and prctl.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        int report = status[1];
        unsigned int kept = 3;
        if (input >= 0) {
            if (report == 3) report = ::fcntl(3, F_DUPFD_CLOEXEC, 4);
            PlaceChildInput(input, 3);
            kept = 4;
        }
        // Nothing else of the program's is the office's business.
        ::close_range(kept, ~0U, CLOSE_RANGE_CLOEXEC);
        // Signals the program handles itself are the office's to take as usual.
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::sigaction(s, &plain, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv.pointers[0], argv.pointers.data(), envp.pointers.data());
        const int code = errno;
        [[maybe_unused]] const ssize_t written = ::write(report, &code, sizeof code);
        ::_exit(127);
    }
    ::close(devNull);
    closeInput();
    ::close(status[1]);
    if (child < 0) {
        ::close(status[0]);
        if (error) *error = QStringLiteral("the process could not be created.");
        return false;
    }
    int code = 0;
    ssize_t got;
    do {
        got = ::read(status[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    if (got == static_cast<ssize_t>(sizeof code)) {
        ::waitpid(child, nullptr, 0);
        if (error) *error = QString::fromLocal8Bit(::strerror(code));
        return false;
    }
    pid_ = child;
    return true;
}

bool OfficeProcess::running() const {
    if (pid_ <= 0) return false;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

std::optional<int> OfficeProcess::endingSignal() const {
    if (pid_ <= 0) return std::nullopt;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == 0)
        return std::nullopt;
    if (info.si_code != CLD_EXITED) return info.si_status;
    constexpr int kSandboxSignalled = 128;
    return info.si_status > kSandboxSignalled && info.si_status < kSandboxSignalled + NSIG
               ? info.si_status - kSandboxSignalled
               : 0;
}

std::optional<bool> OfficeProcess::killed() const {
    const std::optional<int> signal = endingSignal();
    if (!signal) return std::nullopt;
    return *signal == SIGKILL;
}

std::optional<int> OfficeProcess::waitForExit(std::chrono::milliseconds wait) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (ended < 0 && errno == ECHILD) {
            pid_ = 0;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kExitPollInterval);
    }
}

void OfficeProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitForExit(kKillWait);
}

}  // namespace slidevane
