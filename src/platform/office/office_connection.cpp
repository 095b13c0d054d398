#include "platform/office/office_connection.h"

#include "platform/office/font_replacements.h"
#include "platform/office/office_launch.h"
#include "platform/office/office_pipes.h"
#include "platform/office/office_profile_hardening.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/office_tunables.h"
#include "platform/office/running_offices.h"
#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/bootstrap.hxx>

#include <csignal>
#include <thread>

#include <string.h>
#include <unistd.h>

namespace slidevane {

namespace {

// A new profile makes the office finish its set-up and exit with this code once.
constexpr int kRestartRequested = 81;

// Learns when the bridge to the office is gone (the office ended or the pipe broke).
class BridgeListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
  public:
    explicit BridgeListener(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override { *gone_ = true; }

  private:
    std::shared_ptr<std::atomic<bool>> gone_;
};

}  // namespace

void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

Reference<css::uno::XComponentContext> BootstrapLocalUno(const QString& programFolder) {
    // Before any bridge to an office exists, whoever drives the offices.
    IgnoreBrokenPipes();
    // The office API's types come on top of the runtime's own.
    ::rtl::Bootstrap::set(::rtl::OUString("URE_MORE_TYPES"),
                          FileUrlOf(programFolder + QStringLiteral("/types/offapi.rdb")));
    return cppu::defaultBootstrap_InitialComponentContext(
        FileUrlOf(programFolder + QStringLiteral("/unorc")));
}

OfficeConnection::OfficeConnection(Reference<css::uno::XComponentContext> local,
                                   OfficeWatchdog& watchdog, Options options)
    : local_(std::move(local)),
      watchdog_(watchdog),
      options_(std::move(options)),
      officeName_(QFileInfo(options_.program).fileName().toStdString()),
      bridgeGone_(std::make_shared<std::atomic<bool>>(false)),
      end_(options_.memoryLimit, options_.callTimeout) {}

OfficeConnection::~OfficeConnection() {
    shutdown();
}

void OfficeConnection::start() {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        spawn();
        if (finishStart()) return;
    }
    throw Failure(fail::CannotCreateObject,
                  QStringLiteral("Cannot start the office: it asked to be restarted too often."));
}

bool OfficeConnection::finishStart() {
    if (!awaitPipe()) return false;
    connectBridge();
    if (sandboxed_) {
        officePid_ = FindOfficeBelow(QStringLiteral("/proc"), pid_);
        // The sandbox's own processes die with the one started, but a kill of them all at once
        // need not wait for that.
        std::lock_guard lock(trackedMutex_);
        for (const qint64 process : FindProcessesBelow(QStringLiteral("/proc"), pid_)) {
            watchdog_.track(static_cast<pid_t>(process));
            tracked_.push_back(static_cast<pid_t>(process));
        }
    }
    harden();
    return true;
}

void OfficeConnection::spawn() {
    QDir(options_.folder).mkpath(QStringLiteral("tmp"));
    QDir().mkpath(options_.profile);
    // Read by the office as it starts. Without the table decks still open, in other fonts.
    WriteFontReplacements(options_.profile);
    officePid_ = 0;
    failedStart_.reset();
    sandboxed_ = options_.sandbox && options_.sandbox->active();
    const OfficeLaunch launch =
        OfficeLaunch::make(options_.program, options_.profile, options_.folder, options_.writable,
                           sandboxed_ ? options_.sandbox : nullptr);
    pipeName_ = launch.pipeName;
    if (sandboxed_) {
        QFile::remove(OfficePipePath(pipeName_));
        if (!LinkOfficePipe(pipeName_, options_.folder)) {
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start the office: no link to its pipe in %1.")
                              .arg(QFileInfo(OfficePipePath(pipeName_)).absolutePath()));
        }
    }
    QString error;
    if (!process_.start(launch.program, launch.arguments, launch.environment, &error,
                        launch.descriptor3)) {
        QFile::remove(OfficePipePath(pipeName_));
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: %1").arg(error));
    }
    const pid_t started = process_.id();
    pid_ = started;
    watchdog_.track(started);
    std::lock_guard lock(trackedMutex_);
    tracked_.push_back(started);
}

bool OfficeConnection::awaitPipe() {
    const Reference<css::connection::XConnector> connector =
        css::connection::Connector::create(local_);
    const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
    // Only its memory is watched here; the loop keeps the time itself.
    OfficeWatchdog::Guard guard(watchdog_, static_cast<pid_t>(pid_.load()),
                                2 * options_.startTimeout, memoryLimit());
    while (true) {
        if (!processRunning()) return startEnded(guard);
        try {
            connection_ = connector->connect(::rtl::OUString("pipe,name=") + ToOUString(pipeName_));
            return true;
        } catch (const css::connection::NoConnectException&) {
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failedStart_ = FailedStart{OfficeWatchdog::Reason::TimedOut};
            kill();
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start the office: it did not answer within %1 "
                                         "seconds.")
                              .arg(options_.startTimeout.count() / 1000.0));
        }
        std::this_thread::sleep_for(kPipeRetryInterval);
    }
}

bool OfficeConnection::startEnded(const OfficeWatchdog::Guard& guard) {
    noteFailedStart(guard.reason(), false);
    const int code = reap().value_or(-1);
    if (code == kRestartRequested) return false;
    if (guard.reason() == OfficeWatchdog::Reason::OutOfMemory) {
        end_.startNeededMoreMemory();
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: %1").arg(end_.needsMoreMemory()));
    }
    if (const int signal = failedStart_->signal; signal != 0) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: it was ended by signal %1 "
                                     "(%2) at start-up.")
                          .arg(signal)
                          .arg(QString::fromLocal8Bit(::strsignal(signal))));
    }
    throw Failure(fail::CannotCreateObject,
                  QStringLiteral("Cannot start the office: it stopped at start-up (exit "
                                 "code %1).")
                      .arg(code));
}

void OfficeConnection::connectBridge() {
    OfficeWatchdog::Guard guard(watchdog_, static_cast<pid_t>(pid_.load()), options_.startTimeout,
                                memoryLimit());
    try {
        bridge_ = css::bridge::BridgeFactory::create(local_)->createBridge(
            ::rtl::OUString(), ::rtl::OUString("urp"), connection_, nullptr);
        Reference<css::lang::XComponent>(bridge_, UNO_QUERY_THROW)
            ->addEventListener(new BridgeListener(bridgeGone_));
        remote_.set(bridge_->getInstance(::rtl::OUString("StarOffice.ComponentContext")),
                    UNO_QUERY_THROW);
        services_ = remote_->getServiceManager();
        desktop_ = css::frame::Desktop::create(remote_);
    } catch (const css::uno::Exception& e) {
        throw startFailed(guard, QStringLiteral("Cannot start the office: %1"), e);
    }
}

void OfficeConnection::harden() {
    OfficeWatchdog::Guard guard(watchdog_, static_cast<pid_t>(pid_.load()), options_.startTimeout,
                                memoryLimit());
    try {
        HardenOfficeProfile(remote_);
    } catch (const css::uno::Exception& e) {
        // An office that would fetch what decks link to is not one to open them with.
        throw startFailed(guard, QStringLiteral("Cannot set up the office: %1"), e);
    }
}

void OfficeConnection::noteFailedStart(OfficeWatchdog::Reason reason, bool settle) {
    // An office killed in the sandbox breaks the bridge a moment before the sandbox ends.
    const auto deadline = std::chrono::steady_clock::now() + kLossSettle;
    while (settle && reason == OfficeWatchdog::Reason::None && process_.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kExitPollInterval);
    const std::optional<int> signal = process_.endingSignal();
    failedStart_ = FailedStart{reason, signal.has_value(), signal.value_or(0)};
}

Failure OfficeConnection::startFailed(const OfficeWatchdog::Guard& guard, const QString& message,
                                      const css::uno::Exception& error) {
    noteFailedStart(guard.reason(), true);
    kill();
    switch (guard.reason()) {
        case OfficeWatchdog::Reason::TimedOut:
            return Failure(fail::CannotCreateObject,
                           QStringLiteral("Cannot start the office: it did not answer in time."));
        case OfficeWatchdog::Reason::OutOfMemory:
            end_.startNeededMoreMemory();
            return Failure(
                fail::CannotCreateObject,
                QStringLiteral("Cannot start the office: %1").arg(end_.needsMoreMemory()));
        case OfficeWatchdog::Reason::None:
            break;
    }
    return Failure(fail::CannotCreateObject, message.arg(ToQString(error.Message)));
}

Reference<css::uno::XInterface> OfficeConnection::createInstance(const char* service) {
    return services_->createInstanceWithContext(::rtl::OUString::createFromAscii(service), remote_);
}

bool OfficeConnection::processRunning() {
    // Sandboxed, the office ends a moment before the sandbox around it does.
    const qint64 office = officePid_;
    return pid_ != 0 && process_.running() &&
           (office == 0 || !ProcessEnded(QStringLiteral("/proc"), office));
}

bool OfficeConnection::isAlive() {
    return end_.reason() == OfficeWatchdog::Reason::None && !end_.hasGivenWay() && !*bridgeGone_ &&
           processRunning();
}

void OfficeConnection::giveWay() {
    // Marked first: from now on it is ended for whoever asks, before the signal lands.
    end_.gaveWay();
    // The office itself, and the sandbox around it; a stopped process dies of SIGKILL too.
    if (const qint64 office = officePid_) watchdog_.kill(static_cast<pid_t>(office));
    if (const qint64 started = pid_) watchdog_.kill(static_cast<pid_t>(started));
}

void OfficeConnection::requireAlive() {
    if (!isAlive()) throw Failure(fail::AutomationError, end_.description());
}

void OfficeConnection::kill() {
    // The process and all it started, sandbox and office: none is left to a death signal.
    process_.end();
    reap();
}

std::optional<int> OfficeConnection::reap() {
    const std::optional<int> code = process_.waitForExit(kShutdownWait);
    // An office that was killed, or that ended to be started again, leaves its pipe's socket
    // (or, sandboxed, the link to it).
    if (pid_ != 0 && !pipeName_.isEmpty() && code) QFile::remove(OfficePipePath(pipeName_));
    if (code) {
        std::lock_guard lock(trackedMutex_);
        for (const pid_t process : tracked_) watchdog_.forget(process);
        tracked_.clear();
    }
    pid_ = 0;
    officePid_ = 0;
    return code;
}

void OfficeConnection::shutdown() {
    // A slide drawn ahead on a helper thread finishes first.
    std::lock_guard lock(callMutex_);
    if (pid_ == 0 && !bridge_.is()) return;
    if (isAlive()) {
        OfficeWatchdog::Guard guard(watchdog_, static_cast<pid_t>(pid_.load()), kShutdownWait);
        try {
            desktop_->terminate();
        } catch (const css::uno::Exception&) {
            // The office may drop the bridge while it ends.
        }
    }
    if (const Reference<css::lang::XComponent> bridge{bridge_, UNO_QUERY}; bridge.is()) {
        try {
            bridge->dispose();
        } catch (const css::uno::Exception&) {
        }
    }
    desktop_.clear();
    services_.clear();
    remote_.clear();
    bridge_.clear();
    connection_.clear();
    if (pid_ != 0 && process_.running() && !process_.waitForExit(kShutdownWait)) kill();
    reap();
    QDir(options_.folder).removeRecursively();
}

OfficeWatchdog::MemoryLimit OfficeConnection::memoryLimit() const {
    // The office's own process, whichever process around it the program started.
    return {options_.memoryLimit, officeName_};
}

void OfficeConnection::throwIfEnded(const OfficeWatchdog::Guard& guard, std::uint64_t number) {
    if (const OfficeWatchdog::Reason reason = guard.reason();
        reason != OfficeWatchdog::Reason::None) {
        end_.endedByWatchdog(number, reason);
        kill();
        throw end_.watchdogFailure(reason);
    }
    if (endedDuring(number)) {
        kill();
        throw Failure(fail::AutomationError, end_.description());
    }
}

bool OfficeConnection::endedDuring(std::uint64_t number) {
    const auto deadline = std::chrono::steady_clock::now() + kLossSettle;
    const auto waitWhile = [&](const auto& condition) {
        while (condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kExitPollInterval);
    };
    // The bridge fails the call as the office goes, a moment before the process is seen to end.
    bool disposed = false;
    try {
        throw;
    } catch (const css::lang::DisposedException&) {
        disposed = true;
    } catch (...) {
    }
    if (disposed) waitWhile([this] { return isAlive(); });
    if (isAlive()) return false;
    // A sandbox ends a moment after the office in it.
    waitWhile([this] { return process_.running(); });
    if (const std::optional<bool> killed = process_.killed();
        killed && !*killed && !end_.hasGivenWay())
        end_.endedInCall(number);
    return true;
}

bool OfficeConnection::endedAfterCall(std::uint64_t number) {
    // A call still under way may yet record its end.
    std::lock_guard lock(callMutex_);
    return end_.endedAfterCall(number);
}

}  // namespace slidevane
