/*
 * Returns the Failure a statement throws; any other std::exception, or no throw at all, records a
 * non-fatal test failure and yields Failure(0, QString()).
 */
#include "support/failure_of.h"

#include <gtest/gtest.h>

#include <exception>

namespace slidevane::testing {

Failure FailureOf(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a Failure: " << e.what();
        return Failure(0, QString());
    }
    ADD_FAILURE() << "no Failure was thrown";
    return Failure(0, QString());
}

}  // namespace slidevane::testing
