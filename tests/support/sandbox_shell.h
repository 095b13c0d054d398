#pragma once

#include "platform/office/office_sandbox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace slidevane::testing {

// Whether this machine lets bubblewrap isolate a process; the sandbox's own tests need it.
bool SandboxWorks();

// What a shell run in an office's sandbox did.
struct SandboxShellRun {
    bool descriptor3Written = false;  // it got what the office gets on its descriptor 3
    bool finished = false;            // within 30 seconds
    int exitCode = -1;                // -1 when it did not end normally
    QByteArray output;                // its standard output
};

// Runs `sh -c` with `arguments` in `sandbox` as the office runs there, with `folder` its one
// writable folder and its working folder.
SandboxShellRun RunShellInSandbox(const OfficeSandbox& sandbox, const QStringList& arguments,
                                  const QString& folder);

}  // namespace slidevane::testing
