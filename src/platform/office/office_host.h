#pragma once

#include "platform/office/office_engine.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/office_watchdog.h"
#include "platform/private_folder.h"

#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace slidevane {

class Clipboard;
class OfficeConnection;
class OfficePrefetch;
struct OfficeDocument;

// What the engine and its instances share: the settings, the clipboard, the watchdog, the warm
// office that serves the instances, and on a machine with more than one core a second office
// that loads the next presentation of a job while the program works on the current one. Lives
// as long as the engine or its last instance.
class OfficeHost {
  public:
    OfficeHost(Clipboard& clipboard, OfficeSettings settings);
    ~OfficeHost();
    OfficeHost(const OfficeHost&) = delete;
    OfficeHost& operator=(const OfficeHost&) = delete;

    // The running office, started when none runs or the last one died; Failure 429 when the
    // office cannot be started.
    std::shared_ptr<OfficeConnection> connection();
    // Starts the office in the background and keeps it running, instances or not, until the
    // engine ends. A start that fails shows when an instance is next asked for.
    void warmUp();
    // A start in the background is under way and not finished yet. Asked on the program's
    // thread, it also starts the office again when it asked for that (a new profile).
    bool warming();
    void shutdownOffice();
    // The engine is gone: the office ends and every later call fails.
    void close();
    bool closed() const { return closed_; }
    // Kills every office now and removes the temporary folder, from any thread, also while the
    // program's thread waits for an office or closes the host; every later start fails.
    void abandon();

    // The presentations a job will open next, in order, and the slide it copies from each (from
    // 1; 0: all, in order). Only a hint: the next one is loaded ahead in an office no open
    // presentation uses.
    void expect(const QStringList& paths, qint16 slide);
    // Opens `path` for an instance whose office is `office` (replaced when it died while the
    // instance held nothing open): the presentation loaded ahead when it is that file and
    // still the same, else loaded now. Either way the next expected one is then loaded ahead.
    std::shared_ptr<OfficeDocument> openPresentation(std::shared_ptr<OfficeConnection>& office,
                                                     bool holdsNothing, const QString& path);

    // Instances come and go; the office is ended a while after the last one went.
    void sessionStarted();
    void sessionEnded();

    qint64 officeProcessId() const;
    // Every office of the engine that runs now.
    QList<qint64> officeProcessIds() const;
    // Offices in work at once: the setting, else one per core, at most two.
    int officeCount() const;
    Clipboard& clipboard() { return clipboard_; }
    const OfficeSettings& settings() const { return settings_; }
    // Slides are drawn at this resolution from now on.
    void setResolution(double dotsPerInch);
    // A new private file name, without extension, for one drawn slide.
    QString renderFile();

  private:
    // The kept profile (its name plus `suffix`) when no other copy of the program uses it and it
    // can be used, else a temporary one.
    QString chooseProfile(const QString& suffix, std::unique_ptr<QLockFile>& lock);
    // A profile of this run's own, in the temporary folder.
    QString freshProfile(const QString& suffix) const;
    // Says once, on standard error or through the settings' warning, why the kept profile
    // gives way to a fresh one.
    void warnAboutProfile(const QString& kept, const QString& reason);
    void endMainOffice();
    // Starts loading the next expected presentation ahead, in an office other than `busy`.
    void prefetchNext(const OfficeConnection* busy);
    // What every start needs: the program, the temporary folder, UNO and the profile.
    void prepareStart();
    std::shared_ptr<OfficeConnection> newConnection(const QString& profile);
    // The office a start in the background brought up, waiting for it to end; none when there
    // was no such start or it failed (a failed one is ended as it goes).
    std::shared_ptr<OfficeConnection> takeWarmedOffice();

    Clipboard& clipboard_;
    OfficeSettings settings_;
    OfficeSandbox sandbox_;
    OfficeWatchdog watchdog_;
    std::optional<PrivateFolder> folder_;
    // The folder's path for abandon(), which may come from another thread.
    std::mutex folderMutex_;
    QByteArray folderBytes_;
    std::atomic<bool> abandoned_ = false;
    bool profileWarned_ = false;
    QString profile_;
    std::unique_ptr<QLockFile> profileLock_;  // held while the kept profile is this engine's
    css::uno::Reference<css::uno::XComponentContext> local_;
    std::shared_ptr<OfficeConnection> office_;
    int officesStarted_ = 0;
    quint64 renders_ = 0;
    int sessions_ = 0;
    bool closed_ = false;
    std::unique_ptr<QTimer> idleTimer_;
    bool keepWarm_ = false;
    enum class WarmStart { Failed, Started, Again };
    static constexpr int kWarmRestarts = 3;
    void startWarming();
    // Has a spawned office finish its start and warm up on a helper thread.
    // How a background start ended, waiting for it; a start that threw failed.
    static WarmStart outcome(const std::shared_future<WarmStart>& start);
    std::shared_future<WarmStart> finishInBackground(
        const std::shared_ptr<OfficeConnection>& office);
    // The office of a finished background start becomes the main one.
    void adoptWarmedOffice();
    std::shared_ptr<OfficeConnection> warmingOffice_;
    std::shared_future<WarmStart> warming_;
    int warmRestarts_ = 0;

    // Spawns the second office and has it finish starting, and warm up, in the background.
    void startSpare();
    std::shared_ptr<OfficeConnection> spare_;
    std::shared_future<WarmStart> spareStarting_;
    QString spareProfile_;
    std::unique_ptr<QLockFile> spareProfileLock_;
    std::deque<QString> upcoming_;
    qint16 upcomingSlide_ = 0;
    std::unique_ptr<OfficePrefetch> prefetch_;
};

}  // namespace slidevane
