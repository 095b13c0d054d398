/*
 * Starts an office process below a keeper child and tracks it until it is reaped. `start` forks
 * the keeper, reads through a report pipe the id of the process it started or the errno that
 * stopped it, and keeps the write end of a lifeline pipe, whose closing has the keeper end
 * everything. `keeper_`, `started_` and `lifeline_` are shared under `mutex_`: `start` sets them,
 * the non-reaping questions read them with `waitid` and `WNOWAIT`, and `waitForExit` clears them
 * once it reaps. `kill`, and so the destructor, is `end` followed by a bounded `waitForExit`.
 */
#include "platform/office/office_process.h"

#include "platform/office/child_input.h"
#include "platform/office/office_keeper.h"
#include "platform/office/office_tunables.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace slidevane {

namespace {

// NUL-terminated copies and the pointer array execve wants, made before fork: the child may
// not allocate.
struct CStrings {
    // Pointers are collected in a second loop, once `bytes` no longer grows, and a trailing null
    // ends the list as execve requires.
    explicit CStrings(const QStringList& texts) {
        for (const QString& text : texts) bytes.push_back(QFile::encodeName(text));
        for (QByteArray& b : bytes) pointers.push_back(b.data());
        pointers.push_back(nullptr);
    }
    std::vector<QByteArray> bytes;
    std::vector<char*> pointers;
};

// The descriptors of one start; each is closed when it goes, unless taken.
struct Descriptors {
    // Every descriptor still held is closed here, so each early return in `start` releases
    // whatever was opened so far.
    ~Descriptors() {
        for (const int fd : {devNull, input, report[0], report[1], lifeline[0], lifeline[1]})
            if (fd >= 0) ::close(fd);
    }
    static int take(int& fd) { return std::exchange(fd, -1); }
    // `take` sets the field to -1 first, so the destructor will not close the same descriptor a
    // second time.
    void close(int& fd) { ::close(take(fd)); }

    int devNull = -1;
    int input = -1;
    int report[2] = {-1, -1};
    int lifeline[2] = {-1, -1};
};

// What the keeper and the office's process reported, read until both closed the pipe: the
// process started (0: none) and why it could not be (0: no errno).
struct Reported {
    pid_t started = 0;
    int error = 0;
};

// Reads whole `KeeperReport` messages until end of file, which comes once every write end is
// closed; a short read or an error other than EINTR stops it early. Any kind but `Started` counts
// as an error, and a later message of one kind overwrites an earlier one.
Reported readReports(int report) {
    Reported reported;
    KeeperReport message{};
    ssize_t got;
    while ((got = ::read(report, &message, sizeof message)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got != static_cast<ssize_t>(sizeof message)) break;
        if (message.kind == KeeperReport::Started)
            reported.started = message.value;
        else
            reported.error = message.value;
    }
    return reported;
}

}  // namespace

OfficeProcess::~OfficeProcess() {
    kill();
}

bool OfficeProcess::start(const QString& program, const QStringList& arguments,
                          const QStringList& environment, QString* error,
                          const QByteArray& descriptor3) {
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // The program itself goes first, as argv[0].
    CStrings argv(QStringList{program} + arguments);
    CStrings envp(environment);
    Descriptors fds;
    fds.devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fds.devNull < 0) return fail(QStringLiteral("/dev/null cannot be opened."));
    // With no `descriptor3`, `fds.input` stays -1 and is passed on as such.
    if (!descriptor3.isEmpty()) {
        fds.input = ChildInputFile(descriptor3, "slidevane-office-input");
        if (fds.input < 0) return fail(QStringLiteral("no descriptor for its input."));
    }
    // The keeper and the office report through this pipe, which closes once the office runs.
    if (::pipe2(fds.report, O_CLOEXEC) != 0 || ::pipe2(fds.lifeline, O_CLOEXEC) != 0)
        return fail(QStringLiteral("no pipe for the start."));
    // In the child, only the keeper's code runs; it drops its copy of the lifeline's write end, so
    // the parent's copy is the only one and closing it gives the keeper end of file.
    const pid_t keeper = ::fork();
    if (keeper == 0) {
        ::close(fds.lifeline[1]);
        KeepOffice({argv.pointers.data(), envp.pointers.data(), fds.devNull, fds.input},
                   fds.lifeline[0], fds.report[1]);
    }
    // The parent drops the ends it does not use before anything else, so the report pipe can reach
    // end of file; when fork failed, this closing is harmless.
    fds.close(fds.report[1]);
    fds.close(fds.lifeline[0]);
    if (keeper < 0) return fail(QStringLiteral("the process could not be created."));
    // Blocks until the keeper and the office have both closed the report pipe.
    const Reported reported = readReports(fds.report[0]);
    // Success needs no error and a positive id: a report of `Started` 1234 with no error succeeds,
    // while any error fails even when an id arrived, and the keeper is then reaped here.
    if (reported.error != 0 || reported.started <= 0) {
        // Closing the lifeline ends whatever did start.
        fds.close(fds.lifeline[1]);
        ::waitpid(keeper, nullptr, 0);
        return fail(reported.error != 0 ? QString::fromLocal8Bit(::strerror(reported.error))
                                        : QStringLiteral("the process could not be created."));
    }
    // The state is published only after the start succeeded; `take` moves the lifeline out of
    // `fds` so its destructor leaves it open.
    std::lock_guard lock(mutex_);
    keeper_ = keeper;
    started_ = reported.started;
    lifeline_ = Descriptors::take(fds.lifeline[1]);
    return true;
}

pid_t OfficeProcess::id() const {
    std::lock_guard lock(mutex_);
    return started_;
}

// Only the keeper is asked about. `WNOHANG` gives an `si_pid` of 0 while it runs, and `WNOWAIT`
// leaves it unreaped for `waitForExit`.
std::optional<siginfo_t> OfficeProcess::endedLocked() const {
    if (keeper_ <= 0) return std::nullopt;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(keeper_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == 0)
        return std::nullopt;
    return info;
}

bool OfficeProcess::running() const {
    std::lock_guard lock(mutex_);
    return keeper_ > 0 && !endedLocked();
}

std::optional<int> OfficeProcess::endingSignal() const {
    std::lock_guard lock(mutex_);
    const std::optional<siginfo_t> info = endedLocked();
    if (!info) return std::nullopt;
    // After a signal, `si_status` is the signal itself. Exit codes from 129 to 128 + NSIG - 1 map
    // back to a signal: exit 137 gives 9, while exit 0, 1 or 128 gives 0.
    if (info->si_code != CLD_EXITED) return info->si_status;
    constexpr int kSandboxSignalled = 128;
    return info->si_status > kSandboxSignalled && info->si_status < kSandboxSignalled + NSIG
               ? info->si_status - kSandboxSignalled
               : 0;
}

std::optional<bool> OfficeProcess::killed() const {
    const std::optional<int> signal = endingSignal();
    if (!signal) return std::nullopt;
    return *signal == SIGKILL;
}

std::optional<int> OfficeProcess::waitForExit(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        {
            std::lock_guard lock(mutex_);
            // Never started, or already reaped by another call.
            if (keeper_ <= 0) return -1;
            int status = 0;
            const pid_t ended = ::waitpid(keeper_, &status, WNOHANG);
            const bool reaped = ended == keeper_;
            // ECHILD means the child was reaped elsewhere; both cases clear the ids under the
            // lock, so no later question reads a recycled id.
            if (reaped || (ended < 0 && errno == ECHILD)) {
                keeper_ = 0;
                started_ = 0;
                if (lifeline_ >= 0) ::close(std::exchange(lifeline_, -1));
                // A normal exit gives its code; an end by signal gives -1.
                return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        // The deadline is checked after one attempt, so a zero wait still reaps a keeper that has
        // already ended.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kExitPollInterval);
    }
}

void OfficeProcess::end() {
    std::lock_guard lock(mutex_);
    // Does nothing before a start, after a reap, or when the lifeline was already closed.
    if (keeper_ <= 0 || lifeline_ < 0) return;
    // A keeper stopped from outside could not act on it.
    ::kill(keeper_, SIGCONT);
    ::close(std::exchange(lifeline_, -1));
}

void OfficeProcess::kill() {
    end();
    waitForExit(kKillWait);
}

}  // namespace slidevane
