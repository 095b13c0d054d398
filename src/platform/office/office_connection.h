#pragma once

#include "common/failure.h"
#include "platform/office/office_end.h"
#include "platform/office/office_memory.h"
#include "platform/office/office_process.h"
#include "platform/office/office_profiles.h"
#include "platform/office/office_watchdog.h"

#include <QString>
#include <QStringList>

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace slidevane {

// The program's side of UNO: the type libraries and the services that reach an office.
css::uno::Reference<css::uno::XComponentContext> BootstrapLocalUno(const QString& programFolder);

// A write to an office that has just been killed (over its UNO pipe, or the sandbox's filter on
// its way in) must fail like any call into a dead office, not end the program with SIGPIPE: sets
// SIGPIPE ignored, unless someone else set a handler. BootstrapLocalUno does it too.
void IgnoreBrokenPipes();

class OfficeSandbox;

// One running office process and the UNO bridge to it.
//
// Threads: the start (spawn, finishStart) runs before the connection is handed out. After it,
// any thread may make calls (they take turns on callMutex_), ask whether the office is alive,
// what ended it and which call is to blame, and have it give way. The process is killed and
// reaped by whichever thread finds it ended or ends it: a call that finds it gone, shutdown(),
// the start that fails; always under callMutex_ or within the start, so once. Each field says
// who may touch it.
class OfficeConnection {
  public:
    struct Options {
        QString program;  // soffice.bin
        QString profile;  // the private profile, kept for the office that takes its place
        QString folder;   // this office's own temporary files
        std::chrono::milliseconds startTimeout;
        std::chrono::milliseconds callTimeout;
        // Runs the office when it is active; none: unsandboxed.
        OfficeSandbox* sandbox = nullptr;
        // What a sandboxed office may write to besides its profile and folder (the engine's
        // drawn slides).
        QStringList writable = {};
        // The most memory the office may hold while it starts and while a call runs; it is
        // ended when it holds more. 0: no limit.
        std::uint64_t memoryLimit = OfficeMemory::defaultLimit();
    };

    OfficeConnection(css::uno::Reference<css::uno::XComponentContext> local,
                     OfficeWatchdog& watchdog, Options options);
    ~OfficeConnection();
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    // Starts the office and connects; Failure 429 when it cannot.
    void start();
    // The same in two halves, so that the wait need not hold up the program: spawn() starts
    // the process; finishStart() waits for it to answer and connects, on any thread, and is
    // false when the office asked to be started again (spawn anew, or start()). Whichever thread
    // spawns, the office ends with the program (office_keeper.h).
    void spawn();
    bool finishStart();
    // Ends the office: asks it to terminate, and kills it when it does not end soon.
    void shutdown();

    // Ends the office from any thread, not for anything a call of its own did: the pool needs
    // its memory for others, or the job waits for it and it stopped answering. What it loaded
    // and drew is of no use; no deck is laid at its end (endedAfterCall stays false).
    void giveWay();
    bool gaveWay() const { return end_.hasGivenWay(); }

    // The process still runs and the bridge still stands. From any thread.
    bool isAlive();
    // Failure, as a call would report it, when it does not.
    void requireAlive();
    // The office's own process (inside the sandbox, a descendant of the one started).
    qint64 processId() const {
        const qint64 office = officePid_;
        return office ? office : pid_.load();
    }
    bool sandboxed() const { return sandboxed_; }
    const Options& options() const { return options_; }
    // Why the office was ended, in words that finish a sentence about what it was doing
    // ("Cannot open "talk.pptx": it needs more memory than the limit of 512 MiB allows."), when
    // it held more memory than its limit; empty otherwise.
    QString memoryReason() const { return end_.memoryReason(); }

    // Inside calls only (call(), callInBackground()).
    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
    const css::uno::Reference<css::uno::XComponentContext>& context() const { return remote_; }
    css::uno::Reference<css::uno::XInterface> createInstance(const char* service);

    // Runs calls into the office under the watchdog. An office that took too long, outgrew its
    // memory limit or went away becomes a Failure (the office is then killed and reaped, on
    // this thread, and the connection is dead); other UNO exceptions pass on. Calls from
    // different threads take turns.
    template <class F>
    auto call(F&& calls) -> decltype(calls()) {
        std::lock_guard lock(callMutex_);
        if (!isAlive()) throw Failure(fail::AutomationError, end_.description());
        const std::uint64_t number = end_.nextCall();
        OfficeWatchdog::Guard guard(watchdog_, static_cast<pid_t>(pid_.load()),
                                    options_.callTimeout, memoryLimit());
        try {
            return calls();
        } catch (const css::uno::Exception&) {
            throwIfEnded(guard, number);
            throw;
        }
    }

    // call() for a caller that only needs to know whether the calls succeeded: every failure
    // call() reports, and every UNO exception it passes on, is false. What the end of the office
    // records (endedAfterCall, memoryReason) is the same.
    template <class F>
    bool callInBackground(F&& calls) {
        try {
            call(std::forward<F>(calls));
            return true;
        } catch (const Failure&) {
            return false;
        } catch (const css::uno::Exception&) {
            return false;
        }
    }

    // After a start that failed: whether its profile may be to blame (see ProfileMayBeAtFault).
    bool profileMayBeAtFault() const { return failedStart_ && ProfileMayBeAtFault(*failedStart_); }

    // Calls made into the office so far; each call has the next number.
    std::uint64_t callsMade() const { return end_.callsMade(); }
    // Whether the office was ended by a call made after call `number`: it crashed in it, or the
    // watchdog ended it then (too slow, too much memory). What calls up to `number` drew stands.
    // An office killed from outside (SIGKILL: a user, the system short of memory) counts as ended
    // by none. Waits for a call still under way. Ask only once the office is not alive.
    bool endedAfterCall(std::uint64_t number);

  private:
    bool awaitPipe();  // false: the office asked to be started again
    // The process ended while the start waited for its pipe: why, as a failure (false: it asked
    // to be started again).
    bool startEnded(const OfficeWatchdog::Guard& guard);
    void connectBridge();
    void harden();
    // How the start ended, for a start that failed: the watchdog's `reason`, and whether and
    // how the process had ended, waiting a moment for a sandbox that goes after the office.
    void noteFailedStart(OfficeWatchdog::Reason reason, bool settle);
    // Ends an office whose start went wrong; the failure says why (`message` takes the
    // office's own words).
    Failure startFailed(const OfficeWatchdog::Guard& guard, const QString& message,
                        const css::uno::Exception& error);
    bool processRunning();
    // Kills the office and everything it started, and reaps it. Under callMutex_, or by the
    // start before the connection is handed out.
    void kill();
    std::optional<int> reap();  // the exit code, none when it still runs
    // What the watchdog looks at besides the time: the office process and its limit.
    OfficeWatchdog::MemoryLimit memoryLimit() const;
    // Inside the handler of the UNO exception that call `number` failed with: when the office
    // ended during the call (the watchdog ended it, or it went away), it is killed and reaped,
    // and the failure that says so is thrown; otherwise it returns.
    void throwIfEnded(const OfficeWatchdog::Guard& guard, std::uint64_t number);
    // The same handler: whether the office went away during call `number`; unless it was killed
    // from outside, the call ended it.
    bool endedDuring(std::uint64_t number);

    // Set at construction, then read-only.
    css::uno::Reference<css::uno::XComponentContext> local_;
    OfficeWatchdog& watchdog_;
    const Options options_;
    const std::string officeName_;  // the name its process runs under
    // Written by the start (spawn, then finishStart on whichever thread finishes it) before the
    // connection is handed to any other thread (a helper gets it through the start's future,
    // which orders the writes before); read-only afterwards.
    QString pipeName_;
    bool sandboxed_ = false;
    // How the last start ended when it failed; none when it did not (or has not yet). Written by
    // the thread that finishes the start, read by the program's thread once that start is over.
    std::optional<FailedStart> failedStart_;
    // The UNO side. Set by the start (as above); used inside calls, under callMutex_; cleared by
    // shutdown(), under callMutex_.
    css::uno::Reference<css::connection::XConnection> connection_;
    css::uno::Reference<css::bridge::XBridge> bridge_;
    css::uno::Reference<css::uno::XComponentContext> remote_;
    css::uno::Reference<css::lang::XMultiComponentFactory> services_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
    // Set by the bridge's own thread when it goes; read from any thread.
    std::shared_ptr<std::atomic<bool>> bridgeGone_;
    // Safe from any thread on its own (office_process.h); killed and reaped under callMutex_ or
    // by the start.
    OfficeProcess process_;
    // The process started (the office, or the sandbox around it): set by spawn(), cleared by
    // reap() (so under callMutex_ or by the start); read from any thread.
    std::atomic<qint64> pid_ = 0;
    // Found once the office answers, on whichever thread finishes the start; cleared with pid_.
    std::atomic<qint64> officePid_ = 0;
    // Makes calls take turns; held by call(), shutdown() and endedAfterCall().
    std::mutex callMutex_;
    // How the office ended and which call is to blame: atomic fields, recorded under
    // callMutex_ (or by the start), read from any thread.
    OfficeEnd end_;
    // What the watchdog tracks of this office until it is reaped.
    std::mutex trackedMutex_;
    std::vector<pid_t> tracked_;  // Guarded by trackedMutex_
};

}  // namespace slidevane
