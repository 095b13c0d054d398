#pragma once

#include "platform/office/office_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

#include <csignal>

namespace slidevane::testing {

// What one "Start Saving" in the window on the real office left behind, with every office killed
// at one moment of it (see KillingEngine).
struct KilledOfficeJob {
    QStringList boxes;                      // every box, in order
    std::map<QString, QByteArray> written;  // the output folder's files, hidden ones too
    int mostOffices = 0;                    // the most office processes seen at one time
    int kills = 0;
    int sharedSlides = 0;  // see KillingEngine

    QStringList writtenNames() const;
};

// Runs `option` over `paths` on a new engine with `settings` into a folder of its own, answering
// the input box with `answer` when one is given, and kills the offices at deck `victim` (none for
// an empty one): as it is opened for `victimSlide` 0, else as that slide of it is asked for.
// `signal` and `shareOnly` as KillingEngine takes them (SIGSTOP: the offices loading ahead are
// stopped; `shareOnly`: only the office drawing part of the victim is killed).
KilledOfficeJob RunKilledOfficeJob(const OfficeSettings& settings, const QString& option,
                                   const QStringList& paths, const QString& victim,
                                   qint16 victimSlide, const QString& answer = {},
                                   int signal = SIGKILL, bool shareOnly = false);

}  // namespace slidevane::testing
