#pragma once

#include "platform/office/office_settings.h"
#include "platform/office/office_watchdog.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace slidevane {

// How a start of an office that failed ended, as far as its profile goes.
struct FailedStart {
    // The watchdog ended it: it did not answer in time, or took too much memory.
    OfficeWatchdog::Reason endedBy = OfficeWatchdog::Reason::None;
    // The process had ended before the program gave up on it: by `signal`, 0 when it exited
    // on its own.
    bool ended = false;
    int signal = 0;
};

// Whether the profile may be what stopped the start: the office exited on its own, or ran but
// would not answer or be set up. An office killed from outside or crashed (a signal), or ended
// for the memory it took, says nothing of its profile.
bool ProfileMayBeAtFault(const FailedStart& start);

// Where the offices keep their profiles. Each office of the pool has a kept profile (in the
// user's cache folder unless the settings name another place), so that a start skips the
// profile's set-up; it is locked while this program uses it. Where one cannot be used (another
// copy of the program holds it, it cannot be written, the office stops with it), the run takes
// a fresh one of its own in its temporary folder and says once why.
class OfficeProfiles {
  public:
    // `keptProfile`: the first office's kept profile, empty for the cache folder's; `warn`
    // takes the one line (empty: standard error).
    OfficeProfiles(QString keptProfile, OfficeWarning warn);

    // The kept profile (its name plus `suffix`) with its lock in `lock`, when no other copy of
    // the program uses it and it can be used; else a fresh one in `folder`.
    QString choose(const QString& suffix, const QString& folder, std::unique_ptr<QLockFile>& lock);
    // A profile of this run's own in `folder`, the run's temporary folder.
    static QString fresh(const QString& folder, const QString& suffix);
    // Says once, through the warning, why the kept profile `kept` gives way to a fresh one.
    void giveUp(const QString& kept, const QString& reason);

  private:
    QString keptProfile_;
    OfficeWarning warn_;
    bool warned_ = false;
};

}  // namespace slidevane
