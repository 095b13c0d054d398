#pragma once

#include <QString>
#include <QStringList>

namespace slidevane {

// How every office run of the program starts, in the program, the test fixtures and the build:
// the private profile in `profileFolder`, no window, no logo, no document recovery, no lock
// check. Callers add what the run is for.
QStringList OfficeCommandLine(const QString& profileFolder);

}  // namespace slidevane
