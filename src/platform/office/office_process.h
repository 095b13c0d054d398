#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>

#include <signal.h>
#include <sys/types.h>

namespace slidevane {

// One office process, started with fork and exec below a keeper (office_keeper.h), so that
// nothing it starts outlives the program, whichever thread started it and however the program
// ends.
//
// Thread rule: any thread may ask, end or reap; a process is reaped once, by whichever thread
// gets to it first, and the questions that do not reap are asked under the same lock, so none
// of them ever reads a process id that was reaped (and may have been given to another process)
// meanwhile. Once reaped, the process counts as ended and unknown.
class OfficeProcess {
  public:
    OfficeProcess() = default;
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts `program` with `arguments` and `environment` ("NAME=value"), standard streams on
    // /dev/null; false, with the reason in `error`, when it cannot be started. `descriptor3`,
    // when not empty, is what the program reads from its descriptor 3. Not while it runs.
    bool start(const QString& program, const QStringList& arguments, const QStringList& environment,
               QString* error, const QByteArray& descriptor3 = {});
    // The process started (not its keeper); 0 before the start and once reaped.
    pid_t id() const;
    // Started and not yet ended, nor anything it left behind. Never reaps.
    bool running() const;
    // Whether the process that ended, not yet reaped, was killed with SIGKILL (a sandbox around
    // it reports that as exit code 128 + 9); none while it runs or once it was reaped. Never
    // reaps either.
    std::optional<bool> killed() const;
    // The signal that ended the process that ended, not yet reaped (a sandbox around it reports
    // it as exit code 128 + the signal); 0 when it exited on its own; none while it runs or
    // once it was reaped. Never reaps.
    std::optional<int> endingSignal() const;
    // Waits for the end and reaps; the exit code (-1 after a signal, and when it was reaped
    // already), or none when it still runs after `wait`.
    std::optional<int> waitForExit(std::chrono::milliseconds wait);
    // Has the process and everything below it killed with SIGKILL, without waiting.
    void end();
    // end(), then reaps.
    void kill();

  private:
    // How the keeper ended, left unreaped; none while it runs. Under mutex_.
    std::optional<siginfo_t> endedLocked() const;

    mutable std::mutex mutex_;
    // Guarded by mutex_: set by start(), cleared by the reap.
    pid_t keeper_ = 0;   // the program's child; its end is the office's
    pid_t started_ = 0;  // the process the keeper started
    int lifeline_ = -1;  // the write end; closing it has the keeper end everything
};

}  // namespace slidevane
