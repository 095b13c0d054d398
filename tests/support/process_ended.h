#pragma once

#include <QtGlobal>

namespace slidevane::testing {

// Whether process `pid` has ended: it is gone, or only a zombie waiting for its parent is left.
// Read from /proc, so it serves processes that are not children of the test (an office below
// its sandbox, a program's office).
bool processEnded(qint64 pid);

}  // namespace slidevane::testing
