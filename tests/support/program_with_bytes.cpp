/*
 * Starts the built program with fork and execv so that its arguments reach it byte for byte.
 * Everything it writes to standard error is collected through a pipe, then it is waited for, and
 * its exit status is returned with those bytes.
 */
#include "support/program_with_bytes.h"

#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace slidevane::testing {

std::pair<int, QByteArray> RunProgramWithBytes(const QList<QByteArray>& arguments) {
    int errors[2];
    // If the pipe cannot be made, the program is not started and -1 comes back with no output.
    if (::pipe(errors) != 0) return {-1, {}};
    const QByteArray program = SLIDEVANE_BINARY_DIR "/slidevane";
    // The argv entries point into the QByteArrays, which outlive the execv; the list ends with the
    // null pointer that execv requires.
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // In the child, standard error becomes the pipe's write end and QT_QPA_PLATFORM is dropped;
    // status 127 reports that execv failed.
    if (pid == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[0]);
        ::unsetenv("QT_QPA_PLATFORM");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errors[1]);
    QByteArray said;
    char buffer[4096];
    // The parent closed its own write end first, so this read loop reaches end of file once the
    // child's copy is gone.
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(errors[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

}  // namespace slidevane::testing
