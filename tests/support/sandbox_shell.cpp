/*
 * Runs a shell command through OfficeSandbox::wrap as the office is run there, giving it the
 * wrapped command's descriptor-3 bytes on descriptor 3 through an in-memory file, and reports what
 * happened. SandboxWorks builds a throwaway sandbox with an empty callback and reports only
 * whether it became active.
 */
#include "support/sandbox_shell.h"

#include <QProcess>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace slidevane::testing {

bool SandboxWorks() {
    return OfficeSandbox(true, {}, [](const QString&) {}).active();
}

SandboxShellRun RunShellInSandbox(const OfficeSandbox& sandbox, const QStringList& arguments,
                                  const QString& folder) {
    SandboxShellRun run;
    const OfficeSandbox::Command wrapped = sandbox.wrap(
        QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c")} + arguments, {folder}, folder);
    // What the office gets on its descriptor 3, the shell gets too.
    const int input = ::memfd_create("sandbox-shell", MFD_CLOEXEC);
    // The memfd is closed whichever way the function returns, after the shell has been waited for.
    const auto closeInput = qScopeGuard([input] { ::close(input); });
    // descriptor3Written is true only when every byte went in; the offset is then rewound so the
    // shell reads from the start.
    run.descriptor3Written = ::write(input, wrapped.descriptor3.constData(),
                                     wrapped.descriptor3.size()) == wrapped.descriptor3.size();
    ::lseek(input, 0, SEEK_SET);
    QProcess shell;
    // This runs in the child before exec. MFD_CLOEXEC would close the memfd at exec, so if it
    // already is descriptor 3 its close-on-exec flag is cleared; otherwise dup2 copies it to 3,
    // and the copy does not carry that flag.
    shell.setChildProcessModifier([input] {
        if (input == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(input, 3);
    });
    shell.start(wrapped.program, wrapped.arguments);
    // On a timeout, finished stays false and output holds whatever had been written by then.
    run.finished = shell.waitForFinished(30000);
    run.output = shell.readAllStandardOutput();
    // A crashed shell leaves exitCode at -1.
    if (shell.exitStatus() == QProcess::NormalExit) run.exitCode = shell.exitCode();
    return run;
}

}  // namespace slidevane::testing
