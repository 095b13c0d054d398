#pragma once

#include <QString>

#include <sys/types.h>

namespace slidevane::testing {

// A child process that holds an exclusive flock on `file` until it is killed, as a program that
// has not quite ended; it has taken it when this returns. -1 when it could not.
pid_t HoldLock(const QString& file);

}  // namespace slidevane::testing
