#pragma once

#include <QList>
#include <QtGlobal>

namespace slidevane::testing {

// Whether process `pid` has ended: it is gone, or only a zombie waiting for its parent is left.
// Read from /proc, so it serves processes that are not children of the test (an office below
// its sandbox, a program's office).
bool processEnded(qint64 pid);

// The id of a process of the test's own that has ended (and been waited for).
qint64 EndedProcess();

// The ids of the processes in /proc, ended ones that are still listed included.
QList<qint64> ProcessIds();

}  // namespace slidevane::testing
