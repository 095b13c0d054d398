// The office started in the background: the program goes on at once, the probe answers from
// the event loop, and the office stays ready while the engine lives.
#include "platform/office/office_engine.h"
#include "support/fakes.h"
#include "support/spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

TEST(OfficeWarmStart, TheProbeAnswersFromTheEventLoopAndTheOfficeStaysReady) {
    MemoryClipboard clipboard;
    OfficeSettings settings;
    settings.idleShutdown = std::chrono::milliseconds(100);
    OfficeEngine engine(clipboard, settings);
    engine.prepare();
    std::optional<bool> created;
    engine.probe([&](bool c) { created = c; });
    // The office is still starting: the answer is not given on the spot.
    EXPECT_FALSE(created.has_value());
    ASSERT_TRUE(spinUntil([&] { return created.has_value(); }, 60000));
    EXPECT_TRUE(*created);

    // Ready, the office stays, long past the idle time, with no instance in use.
    const qint64 office = engine.officeProcessId();
    ASSERT_GT(office, 0);
    spinUntil([] { return false; }, 1000);
    EXPECT_EQ(engine.officeProcessId(), office);
    EXPECT_EQ(::kill(static_cast<pid_t>(office), 0), 0);
}

TEST(OfficeWarmStart, AnOfficeThatCannotStartIsANoFromTheProbe) {
    MemoryClipboard clipboard;
    OfficeSettings settings;
    settings.program = QStringLiteral("/bin/false");  // starts, and ends at once
    OfficeEngine engine(clipboard, settings);
    engine.prepare();
    std::optional<bool> created;
    engine.probe([&](bool c) { created = c; });
    ASSERT_TRUE(spinUntil([&] { return created.has_value(); }, 60000));
    EXPECT_FALSE(*created);
}

}  // namespace
