#pragma once

#include <QByteArray>

namespace slidevane {

// Bytes handed to a child process on a descriptor (bubblewrap reads its system-call filter from
// one): an anonymous file in memory, written whole before the child starts, so that the child
// reads it at its own pace and nothing of it reaches the file system.

// A descriptor positioned at the start of `bytes`, closed on exec; -1 when none can be made.
// `name` shows in /proc.
int ChildInputFile(const QByteArray& bytes, const char* name);

// In the child, between fork and exec: `input` becomes its descriptor `target`, which exec
// keeps. Only async-signal-safe calls.
void PlaceChildInput(int input, int target);

}  // namespace slidevane
