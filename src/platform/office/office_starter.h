#pragma once

#include "common/failure.h"
#include "platform/office/office_profiles.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/office_settings.h"
#include "platform/office/office_slot.h"
#include "platform/office/office_watchdog.h"
#include "platform/private_folder.h"

#include <QByteArray>
#include <QString>

#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace slidevane {

class OfficeConnection;

// What every start of a pool's office needs and does: the program, the sandbox, the profiles
// (kept ones, and fresh ones when a kept one stops the office), the run's temporary folder, UNO
// and the watchdog; the first office started on the program's thread, the others in the
// background. Program's thread only, but for abandon() and abandoned().
class OfficeStarter {
  public:
    // `settings` is the pool's, and outlives the starter.
    explicit OfficeStarter(const OfficeSettings& settings);
    OfficeStarter(const OfficeStarter&) = delete;
    OfficeStarter& operator=(const OfficeStarter&) = delete;

    // The first office, started on this thread into `first`'s profile, falling back to a fresh
    // profile when the kept one stops it; Failure 429 when it cannot be started.
    std::shared_ptr<OfficeConnection> startFirstOffice(OfficeSlot& first);
    // Spawns the slot's office and has it finish starting in the background, then, with
    // `warmUp` (for an office no file waits for yet), draw the warm-up deck. A start that fails
    // leaves the slot empty.
    void startInBackground(OfficeSlot& slot, bool warmUp);
    // A background start of the slot that has ended is settled; a kept profile its office could
    // not start with is not tried again while `closed` is false.
    void settle(OfficeSlot& slot, bool closed);

    // A new private file name, without extension, for one drawn slide; empty before the first
    // start.
    QString renderFile();
    // Kills every office now and removes the temporary folder, from any thread; every later
    // start fails.
    void abandon();
    bool abandoned() const { return abandoned_; }
    // The temporary folder goes (the offices have ended).
    void removeFolder();
    // Lets go of UNO's local side.
    void disposeUno();
    OfficeWatchdog& watchdog() { return watchdog_; }

  private:
    // What every start needs: the program, the temporary folder, UNO and the slot's profile.
    void prepareStart(OfficeSlot& slot);
    std::shared_ptr<OfficeConnection> newConnection(const QString& profile);
    // Starts an office on `profile` on this thread; `profileAtFault` tells, after a failure,
    // whether the profile may be what stopped it.
    std::shared_ptr<OfficeConnection> startOn(const QString& profile, bool& profileAtFault);
    // A kept profile that stops the office is set up anew, else this run takes a fresh one.
    std::shared_ptr<OfficeConnection> startWithoutKeptProfile(OfficeSlot& first,
                                                              const Failure& last,
                                                              bool& profileAtFault);
    // The most one office may hold: its own limit, never above the pool's; 0: none.
    std::uint64_t officeMemoryLimit() const;
    // A profile of this run's own for the slot's offices, in the temporary folder.
    QString freshProfile(const OfficeSlot& slot) const;

    const OfficeSettings& settings_;
    // Program's thread only.
    OfficeSandbox sandbox_;
    OfficeProfiles profiles_;
    css::uno::Reference<css::uno::XComponentContext> local_;
    std::optional<PrivateFolder> folder_;
    int officesStarted_ = 0;
    quint64 renders_ = 0;
    // Any thread (it keeps its own lock).
    OfficeWatchdog watchdog_;
    // Guarded by folderMutex_: what abandon() removes, from any thread.
    std::mutex folderMutex_;
    QByteArray folderBytes_;
    // Any thread.
    std::atomic<bool> abandoned_ = false;
};

}  // namespace slidevane
