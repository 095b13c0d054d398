/*
 * Runs test code with the permissions of an ordinary user, and opens fixture trees to every user.
 * RunAsOrdinaryUser forks a child that drops root, runs `work` and writes the resulting bytes into
 * a pipe. The parent reads the pipe to end of file, then reaps the child, and returns the bytes
 * only when the child exited with status 0.
 */
#include "support/as_ordinary_user.h"

#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

namespace slidevane::testing {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

std::optional<QByteArray> RunAsOrdinaryUser(const std::function<QByteArray()>& work) {
    if (::geteuid() != 0) return std::nullopt;
    int pipe[2];
    if (::pipe(pipe) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe[0]);
        // The supplementary groups and the group are changed before the user, because changing
        // them needs the root that setuid gives up. Any failure exits with 3, so `work` never runs
        // as root.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const QByteArray said = work();
        qsizetype at = 0;
        while (at < said.size()) {
            // Loops over short writes and retries when a signal interrupts; any other failure, or
            // a write of nothing, exits with 4.
            const ssize_t n = ::write(pipe[1], said.constData() + at, size_t(said.size() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(4);
            at += n;
        }
        // No destructor of the parent's objects runs here.
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray said;
    char buffer[4096];
    // The parent closed its write end above, so read returns 0 once the child has exited. Reading
    // everything before waitpid keeps a child with more than a pipe's worth of output from
    // blocking forever.
    for (;;) {
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n > 0) {
            said.append(buffer, n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal, or any nonzero exit including the child's own 3 and 4, gives none.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return said;
}

// Walks without following symbolic links (FTW_PHYS) and keeps at most 16 descriptors open. A
// failed chmod is not reported.
void OpenToEveryone(const QByteArray& path) {
    ::nftw(
        path.constData(),
        [](const char* name, const struct stat* info, int, struct FTW*) {
            ::chmod(name, S_ISDIR(info->st_mode) ? 0755 : 0644);
            return 0;
        },
        16, FTW_PHYS);
}

}  // namespace slidevane::testing
