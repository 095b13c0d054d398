// Which call an office's end is laid at, and the words a call into an ended office reports;
// without the office.
#include "platform/office/office_end.h"

#include <gtest/gtest.h>

#include <functional>

using namespace slidevane;
using Reason = OfficeWatchdog::Reason;

namespace {

// Each case makes three calls, then ends the office one way. endedAfterCall(n) must hold exactly
// when n is below the blamed call: with call 2 blamed, n = 0 and 1 give true and n = 2 and 3 give
// false. A blame of 0 gives false for every n, as for "gave way" and "too big to start", which
// blame no call.
TEST(EndOfAnOffice, LaidAtTheCallItHappenedInAndAtNoneWhenTheProgramOrTheStartEndedIt) {
    const struct {
        const char* what;
        std::function<void(OfficeEnd&)> happened;  // with three calls made
        std::uint64_t blamed;                      // 0: none
        Reason reason;
        const char* description;
    } cases[] = {
        {"still running", [](OfficeEnd&) {}, 0, Reason::None, "The office ended unexpectedly."},
        {"too slow in call 2", [](OfficeEnd& end) { end.endedByWatchdog(2, Reason::TimedOut); }, 2,
         Reason::TimedOut, "The office was ended after it stopped answering."},
        {"too big in call 3", [](OfficeEnd& end) { end.endedByWatchdog(3, Reason::OutOfMemory); },
         3, Reason::OutOfMemory,
         "The office was ended after it needed more memory than its limit of 512 MiB."},
        {"crashed in call 1", [](OfficeEnd& end) { end.endedInCall(1); }, 1, Reason::None,
         "The office ended unexpectedly."},
        {"gave way", [](OfficeEnd& end) { end.gaveWay(); }, 0, Reason::None,
         "The office ended unexpectedly."},
        {"too big to start", [](OfficeEnd& end) { end.startNeededMoreMemory(); }, 0,
         Reason::OutOfMemory,
         "The office was ended after it needed more memory than its limit of 512 MiB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 512ull << 20 is 536870912 bytes, shown in the descriptions as 512 MiB. The 30-second
        // call limit appears in none of these descriptions.
        OfficeEnd end(512ull << 20, std::chrono::seconds(30));
        for (int call = 0; call < 3; ++call) end.nextCall();
        c.happened(end);
        // Ending the office, whichever way it happens, must not change the count of calls made.
        EXPECT_EQ(end.callsMade(), 3u);
        for (std::uint64_t number = 0; number <= 3; ++number)
            EXPECT_EQ(end.endedAfterCall(number), c.blamed > number) << "after call " << number;
        EXPECT_EQ(end.reason(), c.reason);
        EXPECT_EQ(end.description().toStdString(), c.description);
        // memoryReason has text only when the reason is OutOfMemory, including the start that
        // needed too much memory.
        EXPECT_EQ(end.memoryReason().isEmpty(), c.reason != Reason::OutOfMemory);
    }
}

TEST(EndOfAnOffice, TheWatchdogsFailuresSayWhatEndedTheOffice) {
    // A limit of 2500 milliseconds is written as "2.5 seconds" in the timeout's description below.
    const OfficeEnd end(512ull << 20, std::chrono::milliseconds(2500));
    const Failure slow = end.watchdogFailure(Reason::TimedOut);
    // A timeout maps to AutomationError and a memory overrun to OutOfMemory, so callers can tell
    // them apart by number as well as by words.
    EXPECT_EQ(slow.number(), fail::AutomationError);
    EXPECT_EQ(slow.description().toStdString(),
              "The office did not answer within 2.5 seconds and was ended.");
    const Failure big = end.watchdogFailure(Reason::OutOfMemory);
    EXPECT_EQ(big.number(), fail::OutOfMemory);
    EXPECT_EQ(big.description().toStdString(),
              "The office needed more memory than its limit of 512 MiB and was ended.");
    // needsMoreMemory gives a lower-case clause ending in a full stop, unlike the full sentences
    // above.
    EXPECT_EQ(end.needsMoreMemory().toStdString(),
              "it needs more memory than the limit of 512 MiB allows.");
}

}  // namespace
