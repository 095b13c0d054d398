#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace slidevane {

class OfficeSandbox;

// What one start of an office runs: the office on its private profile, accepting the program
// on a pipe of its own, with the environment it draws in; sandboxed, inside bubblewrap.
struct OfficeLaunch {
    QString pipeName;  // new for each start, marked as this program's
    QString program;
    QStringList arguments;
    QStringList environment;  // "NAME=value"
    QByteArray descriptor3;   // what the program reads from its descriptor 3 (the sandbox's filter)

    // `office`: soffice.bin; `folder`: the office's own temporary files (its "tmp" must exist);
    // `sandbox`: none runs it unsandboxed, else inside it, writing only to the profile, the
    // folder and `writable`.
    static OfficeLaunch make(const QString& office, const QString& profile, const QString& folder,
                             const QStringList& writable, const OfficeSandbox* sandbox);
};

}  // namespace slidevane
