#pragma once

#include "common/failure.h"

#include <functional>

namespace slidevane::testing {

// Runs `statement` and hands back the Failure it threw; fails the test when it threw none, or
// threw something else.
Failure FailureOf(const std::function<void()>& statement);

}  // namespace slidevane::testing
