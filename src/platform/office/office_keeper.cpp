#include "platform/office/office_keeper.h"

#include "platform/office/child_input.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace slidevane {

namespace {

// Where the kernel cannot tell the office's end through a descriptor, the keeper looks this often.
constexpr int kKeeperPollMilliseconds = 50;
// Rounds of kill-and-reap at the end; each reaps at least one process, so this is only a bound
// against something that keeps forking.
constexpr int kMostSweepRounds = 4096;

void sendReport(int report, KeeperReport::Kind kind, int value) {
    const KeeperReport message{kind, value};
    [[maybe_unused]] const ssize_t written = ::write(report, &message, sizeof message);
}

// The signals the program handles would run its handlers, which are not the keeper's to run.
void plainSignals() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction current {};
        if (s == SIGKILL || s == SIGSTOP || ::sigaction(s, nullptr, &current) != 0) continue;
        if (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)
            ::sigaction(s, &plain, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the office's own process, between fork and exec.
[[noreturn]] void execOffice(const OfficeExec& exec, pid_t keeper, int report) {
    // Killed with the keeper, should anyone kill that from outside.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != keeper) ::_exit(127);
    ::dup2(exec.devNull, 0);
    ::dup2(exec.devNull, 1);
    ::dup2(exec.devNull, 2);
    unsigned int kept = 3;
    if (exec.input >= 0) {
        if (report == 3) report = ::fcntl(3, F_DUPFD_CLOEXEC, 4);
        PlaceChildInput(exec.input, 3);
        kept = 4;
    }
    // Nothing else of the program's is the office's business.
    ::close_range(kept, ~0U, CLOSE_RANGE_CLOEXEC);
    // The signals the keeper ignores are the office's to take as usual.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(s, &plain, nullptr);
    ::execve(exec.argv[0], exec.argv, exec.envp);
    sendReport(report, KeeperReport::ExecFailed, errno);
    ::_exit(127);
}

// Waits until the office's process ends (then true, with its wait status) or the lifeline
// closes.
bool awaitEnd(int lifeline, pid_t office, int* status) {
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, office, 0));
    pollfd watched[2] = {{lifeline, POLLIN, 0}, {ended, POLLIN, 0}};
    while (true) {
        const int ready =
            ::poll(watched, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : kKeeperPollMilliseconds);
        if (::waitpid(office, status, WNOHANG) == office) return true;
        // Closed, or written to: either way the program wants the office gone.
        if (ready > 0 && watched[0].revents != 0) return false;
        if (ready < 0 && errno != EINTR) {
            const timespec pause{0, kKeeperPollMilliseconds * 1000000L};
            ::nanosleep(&pause, nullptr);
        }
    }
}

// SIGKILL for every child of the keeper's: the office, and what was left to it. False when
// the kernel does not list them.
bool killChildren(const char* listing) {
    const int fd = ::open(listing, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[512];
    long pid = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] >= '0' && buffer[i] <= '9') {
                pid = pid * 10 + (buffer[i] - '0');
            } else {
                if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
                pid = 0;
            }
        }
    }
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    ::close(fd);
    return true;
}

// "/proc/self/task/<pid>/children": the keeper has one thread, whose id is its process id.
void childrenListing(char (&path)[64]) {
    const char head[] = "/proc/self/task/";
    const char tail[] = "/children";
    char digits[16];
    int count = 0;
    for (long pid = ::getpid(); pid > 0 && count < 16; pid /= 10)
        digits[count++] = static_cast<char>('0' + pid % 10);
    int at = 0;
    for (const char c : head)
        if (c) path[at++] = c;
    while (count > 0) path[at++] = digits[--count];
    for (const char c : tail) path[at++] = c;
}

// Kills and reaps everything below the keeper; the office's wait status, when it is reaped here.
void sweep(pid_t office, bool* reaped, int* status) {
    char listing[64];
    childrenListing(listing);
    for (int round = 0; round < kMostSweepRounds; ++round) {
        const bool listed = killChildren(listing);
        if (!*reaped) ::kill(office, SIGKILL);
        // Unlisted, what was left to the keeper cannot be found; the office at least is reaped.
        if (!listed && *reaped) return;
        int ended = 0;
        const pid_t child = ::waitpid(listed ? -1 : office, &ended, 0);
        if (child < 0) {
            if (errno == EINTR) continue;
            return;  // nothing left
        }
        if (child == office) {
            *reaped = true;
            *status = ended;
        }
    }
}

// Ends the keeper the way the office's process ended.
[[noreturn]] void endAs(bool reaped, int status) {
    if (!reaped) ::_exit(127);
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(signal, &plain, nullptr);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
}

}  // namespace

void KeepOffice(const OfficeExec& exec, int lifeline, int report) {
    const pid_t keeper = ::getpid();
    // What the office leaves behind becomes the keeper's child, to be ended with it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    plainSignals();
    // The terminal's keys and hang-ups are the program's to act on; its end reaches the keeper
    // through the lifeline.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int s : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(s, &ignore, nullptr);

    const pid_t office = ::fork();
    if (office == 0) execOffice(exec, keeper, report);
    if (office < 0) {
        sendReport(report, KeeperReport::ForkFailed, errno);
        ::_exit(127);
    }
    sendReport(report, KeeperReport::Started, office);

    // Only the lifeline stays open, as descriptor 3.
    if (lifeline < 3) lifeline = ::fcntl(lifeline, F_DUPFD, 3);
    ::dup2(exec.devNull, 0);
    ::dup2(exec.devNull, 1);
    ::dup2(exec.devNull, 2);
    if (lifeline != 3) {
        ::dup2(lifeline, 3);
        lifeline = 3;
    }
    ::close_range(4, ~0U, 0);

    int status = 0;
    bool reaped = awaitEnd(lifeline, office, &status);
    sweep(office, &reaped, &status);
    endAs(reaped, status);
}

}  // namespace slidevane
