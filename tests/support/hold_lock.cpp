/*
 * Forks a child that opens `file`, takes an exclusive flock on it, reports one byte over a pipe
 * and then sleeps in pause() until a signal ends it. The parent returns the child's pid only once
 * that byte has arrived.
 */
#include "support/hold_lock.h"

#include <QFile>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace slidevane::testing {

pid_t HoldLock(const QString& file) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) static_cast<void>(::write(ready[1], "k", 1));
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ::close(ready[1]);
    const bool locked = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // When `fork` itself fails, `child` is -1 and falls through to `return child`, which is also
    // -1.
    if (!locked && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

}  // namespace slidevane::testing
