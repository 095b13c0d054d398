#include "platform/office/office_starter.h"

#include "common/failure.h"
#include "common/paths.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_tunables.h"
#include "platform/office/office_warm_up.h"
#include "platform/office/running_offices.h"
#include "platform/office/uno_values.h"

#include <QDir>
#include <QFileInfo>

#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <algorithm>

namespace slidevane {

OfficeStarter::OfficeStarter(const OfficeSettings& settings)
    : settings_(settings),
      sandbox_(settings_.sandbox, settings_.bubblewrap, settings_.warn),
      profiles_(settings_.keptProfile, settings_.warn) {}

std::shared_ptr<OfficeConnection> OfficeStarter::startOn(const QString& profile,
                                                         bool& profileAtFault) {
    std::shared_ptr<OfficeConnection> office = newConnection(profile);
    try {
        office->start();
    } catch (const Failure&) {
        profileAtFault = office->profileMayBeAtFault();
        throw;
    }
    return office;
}

std::shared_ptr<OfficeConnection> OfficeStarter::startFirstOffice(OfficeSlot& first) {
    first.shutdown();
    prepareStart(first);
    bool profileAtFault = false;
    try {
        return startOn(first.profile, profileAtFault);
    } catch (const Failure& failure) {
        if (abandoned_) throw;
        Failure last = failure;
        // An office killed from outside or crashed says nothing of its profile: it starts once
        // more as it was.
        if (!profileAtFault) {
            try {
                return startOn(first.profile, profileAtFault);
            } catch (const Failure& again) {
                if (!profileAtFault || abandoned_) throw;
                last = again;
            }
        }
        if (!first.profileLock) throw last;
        return startWithoutKeptProfile(first, last, profileAtFault);
    }
}

std::shared_ptr<OfficeConnection> OfficeStarter::startWithoutKeptProfile(OfficeSlot& first,
                                                                         const Failure& last,
                                                                         bool& profileAtFault) {
    // A kept profile the office cannot start with (damaged, say) is set up anew.
    QString problem =
        QStringLiteral("the office stops at start-up with it (%1), and it cannot be removed")
            .arg(last.description());
    if (QDir(first.profile).removeRecursively()) {
        try {
            return startOn(first.profile, profileAtFault);
        } catch (const Failure& again) {
            problem = QStringLiteral("the office stops at start-up with it (%1)")
                          .arg(again.description());
        }
    }
    // Nor that: this run has a fresh one of its own. Should the office not start with that
    // either, the profile was not what stopped it, and that start's failure tells why.
    std::shared_ptr<OfficeConnection> office = startOn(freshProfile(first), profileAtFault);
    const QString kept = first.profile;
    first.profile = freshProfile(first);
    first.profileLock.reset();
    profiles_.giveUp(kept, problem);
    return office;
}

void OfficeStarter::startInBackground(OfficeSlot& slot, bool warmUp) {
    try {
        prepareStart(slot);
        std::shared_ptr<OfficeConnection> office = newConnection(slot.profile);
        // Its keeper ends it with the program, whichever thread spawns it.
        office->spawn();
        std::function<void(OfficeConnection&)> warm;
        if (warmUp) {
            warm = [file = renderFile()](OfficeConnection& started) {
                WarmUpDrawing(started, file);
            };
        }
        slot.startInBackground(std::move(office), std::move(warm));
    } catch (const Failure&) {
        // Asked for an instance, the program learns why; a load ahead just does not happen.
        slot.shutdown();
    }
}

void OfficeStarter::settle(OfficeSlot& slot, bool closed) {
    const QString profile = slot.profile;
    const std::shared_ptr<OfficeConnection> office = slot.office();
    // An office that gave way was ended by the pool, whatever its start came to.
    const bool gaveWay = office && office->gaveWay();
    if (slot.settleStart() != OfficeSlot::Start::Failed || gaveWay) return;
    // A kept profile an office could not start with is not tried again in this run; the first
    // office's start on the program's thread sets its profile up anew first. An office killed
    // from outside or crashed is no reason.
    if (slot.index() > 0 && slot.profileLock && !abandoned_ && !closed && office &&
        office->profileMayBeAtFault()) {
        profiles_.giveUp(profile, QStringLiteral("the office stops at start-up with it"));
        slot.profile = freshProfile(slot);
        slot.profileLock.reset();
    }
}

void OfficeStarter::prepareStart(OfficeSlot& slot) {
    if (settings_.program.isEmpty() || !QFileInfo(settings_.program).isExecutable()) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: LibreOffice was not found."));
    }
    if (abandoned_) {
        throw Failure(fail::CannotCreateObject,
                      QStringLiteral("Cannot start the office: the office engine has ended."));
    }
    if (!folder_) {
        // Its name marks the office's pipes and processes as the program's own; its lock tells
        // a later start whether it was left behind.
        std::lock_guard lock(folderMutex_);
        folder_.emplace(PrivateFolder::TemporaryRoot(), QLatin1String(kOwnOfficeMarker));
        if (!folder_->isValid()) {
            const QString reason = folder_->errorString();
            folder_.reset();
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start the office: %1.")
                              .arg(PrivateFolder::TemporaryRootUnusable(reason)));
        }
        folderBytes_ = PathBytes(folder_->path());
    }
    if (!local_.is()) {
        try {
            local_ = BootstrapLocalUno(QStringLiteral(SLIDEVANE_OFFICE_PROGRAM_DIR));
        } catch (const cppu::BootstrapException& e) {
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start UNO: %1").arg(ToQString(e.getMessage())));
        } catch (const css::uno::Exception& e) {
            throw Failure(fail::CannotCreateObject,
                          QStringLiteral("Cannot start UNO: %1").arg(ToQString(e.Message)));
        }
    }
    if (slot.profile.isEmpty())
        slot.profile = profiles_.choose(slot.profileSuffix(), folder_->path(), slot.profileLock);
}

std::shared_ptr<OfficeConnection> OfficeStarter::newConnection(const QString& profile) {
    return std::make_shared<OfficeConnection>(
        local_, watchdog_,
        OfficeConnection::Options{
            settings_.program,
            profile,
            folder_->path() + QStringLiteral("/office-%1").arg(++officesStarted_),
            settings_.startTimeout,
            settings_.callTimeout,
            &sandbox_,
            {folder_->path()},
            officeMemoryLimit()});
}

std::uint64_t OfficeStarter::officeMemoryLimit() const {
    // Never above what all offices may hold: a deck needs the same however many run.
    if (settings_.poolMemoryLimit == 0) return settings_.memoryLimit;
    if (settings_.memoryLimit == 0) return settings_.poolMemoryLimit;
    return std::min(settings_.memoryLimit, settings_.poolMemoryLimit);
}

QString OfficeStarter::freshProfile(const OfficeSlot& slot) const {
    return OfficeProfiles::fresh(folder_->path(), slot.profileSuffix());
}

QString OfficeStarter::renderFile() {
    return folder_ ? folder_->path() + QStringLiteral("/slide-%1").arg(++renders_) : QString();
}

void OfficeStarter::abandon() {
    abandoned_ = true;
    watchdog_.killAll(kAbandonWait);
    // The program's thread may be closing the pool meanwhile; the folder goes once either way.
    std::lock_guard lock(folderMutex_);
    PrivateFolder::RemoveTree(folderBytes_);
}

void OfficeStarter::removeFolder() {
    // Instances still held (a job cut short by the end of the program) need none of it: the
    // drawn slides and the office's own temporary files go now, not when the last one goes.
    std::lock_guard lock(folderMutex_);
    folder_.reset();
    folderBytes_.clear();
}

void OfficeStarter::disposeUno() {
    if (const css::uno::Reference<css::lang::XComponent> local{local_, css::uno::UNO_QUERY};
        local.is()) {
        try {
            local->dispose();
        } catch (const css::uno::Exception&) {
        }
    }
    local_.clear();
}

}  // namespace slidevane
