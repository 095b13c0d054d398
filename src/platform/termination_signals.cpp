#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace slidevane {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may only write to descriptors: one the notifier reads on the loop's thread,
// one the watching thread reads.
volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t watchEnd = -1;
struct sigaction previous[kSignals.size()];

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe means an end is on its way already.
    if (writeEnd >= 0) static_cast<void>(::write(writeEnd, &number, 1));
    if (watchEnd >= 0) static_cast<void>(::write(watchEnd, &number, 1));
    errno = saved;
}

// The next byte from `fd` within `wait` (negative: no limit); -1 when none came.
int readByte(int fd, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        int timeout = -1;
        if (wait.count() >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        unsigned char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return -1;
    }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> end,
                                       std::function<void(int)> abandon,
                                       std::chrono::milliseconds grace)
    : end_(std::move(end)), abandon_(std::move(abandon)), grace_(grace) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    writeEnd = fds_[0];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        unsigned char number = 0;
        if (::read(fds_[1], &number, 1) == 1 && end_ && !abandoning_) end_(number);
    });
    if (abandon_ && ::pipe2(watch_, O_CLOEXEC | O_NONBLOCK) == 0) {
        watchEnd = watch_[1];
        watcher_ = std::thread([this] { watch(); });
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &action, &previous[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    if (fds_[0] < 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    writeEnd = -1;
    watchEnd = -1;
    if (watcher_.joinable()) {
        // 0 is no signal: the thread ends. One that is abandoning the program ends it instead.
        const unsigned char stop = 0;
        static_cast<void>(::write(watch_[1], &stop, 1));
        watcher_.join();
    }
    for (const int fd : watch_) {
        if (fd >= 0) ::close(fd);
    }
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignals::watch() {
    const int number = readByte(watch_[0], std::chrono::milliseconds(-1));
    if (number <= 0) return;
    // More signals while the program ends change nothing; only the end of this object does.
    const auto deadline = std::chrono::steady_clock::now() + grace_;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const int next = readByte(watch_[0], left);
        if (next == 0) return;
    }
    abandoning_ = true;
    abandon_(number);
}

}  // namespace slidevane
