#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace slidevane {

// One office process, started with fork and exec and watched with waitid, so that any thread
// may ask whether it still runs; only the thread that started it reaps it. The process gets
// SIGKILL when the thread that started it ends (the program's main thread), so it never
// outlives the program.
class OfficeProcess {
  public:
    OfficeProcess() = default;
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts `program` with `arguments` and `environment` ("NAME=value"), standard streams on
    // /dev/null; false, with the reason in `error`, when it cannot be started. `descriptor3`,
    // when not empty, is what the program reads from its descriptor 3.
    bool start(const QString& program, const QStringList& arguments, const QStringList& environment,
               QString* error, const QByteArray& descriptor3 = {});
    pid_t id() const { return pid_; }
    // Started and not yet ended. Never reaps, so it may be asked from any thread.
    bool running() const;
    // Whether the process that ended, not yet reaped, was killed with SIGKILL (a sandbox around
    // it reports that as exit code 128 + 9); none while it runs or once it was reaped. Never
    // reaps either.
    std::optional<bool> killed() const;
    // The signal that ended the process that ended, not yet reaped (a sandbox around it reports
    // it as exit code 128 + the signal); 0 when it exited on its own; none while it runs or
    // once it was reaped. Never reaps.
    std::optional<int> endingSignal() const;
    // Waits for the end and reaps; the exit code (-1 after a signal), or none when it still
    // runs after `wait`.
    std::optional<int> waitForExit(std::chrono::milliseconds wait);
    // SIGKILL, then reaps.
    void kill();

  private:
    pid_t pid_ = 0;
};

}  // namespace slidevane
