/*
 * Runs a background thread from construction that scans /proc every 2 ms for an soffice process
 * whose `-env:UserInstallation=` argument ends with `profileEnd_`. It SIGKILLs the first one it
 * finds, counts it and stops. The destructor raises the stop flag and joins the thread.
 */
#include "support/office_start_killer.h"

#include "support/process_ended.h"

#include <QFile>

#include <chrono>
#include <csignal>

namespace slidevane::testing {

namespace {

// Gives an empty array when the file cannot be read, for example when the process has already
// gone, so that process is simply skipped.
QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

OfficeStartKiller::OfficeStartKiller(QByteArray profileEnd)
    : profileEnd_(std::move(profileEnd)), thread_([this] { watch(); }) {}

OfficeStartKiller::~OfficeStartKiller() {
    stop_ = true;
    thread_.join();
}

void OfficeStartKiller::watch() {
    while (!stop_) {
        for (const qint64 pid : ProcessIds()) {
            // The office itself, not the sandbox that passes it the same arguments.
            if (!procFile(pid, "comm").startsWith("soffice")) continue;
            // /proc cmdline separates the arguments with NUL bytes.
            for (const QByteArray& argument : procFile(pid, "cmdline").split('\0')) {
                if (argument.startsWith("-env:UserInstallation=") &&
                    argument.endsWith(profileEnd_)) {
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
                    ++kills_;
                    // Only one office is ever killed. After that the thread ends by itself, and
                    // the destructor's join returns at once.
                    return;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace slidevane::testing
