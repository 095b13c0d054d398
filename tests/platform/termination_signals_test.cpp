// A signal ends the program through the event loop when the loop runs, and through the
// abandoning thread when the loop's thread is held up; never both.
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace slidevane;
using namespace std::chrono_literals;

namespace {

TEST(TerminationSignals, TheLoopEndsTheProgramWhenItRunsElseTheAbandoningThreadDoes) {
    const struct {
        const char* name;
        int signal;
        bool loopRuns;  // else the loop's thread is held up past the grace
    } cases[] = {
        {"SIGTERM, loop free", SIGTERM, true},
        {"SIGINT, loop held up", SIGINT, false},
        {"SIGHUP, loop held up", SIGHUP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> ended = 0;
        std::atomic<int> abandoned = 0;
        std::atomic<bool> abandonedOnLoopThread = false;
        const std::thread::id loopThread = std::this_thread::get_id();
        {
            TerminationSignals termination([&](int signal) { ended = signal; },
                                           [&](int signal) {
                                               abandonedOnLoopThread =
                                                   std::this_thread::get_id() == loopThread;
                                               abandoned = signal;
                                           },
                                           1s);
            ASSERT_EQ(::raise(c.signal), 0);
            if (c.loopRuns) {
                QElapsedTimer timer;
                timer.start();
                while (ended == 0 && timer.elapsed() < 900)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                // In the program `end` never returns; here the object goes as it would with it.
            } else {
                // A call into an office that does not answer.
                QElapsedTimer timer;
                timer.start();
                while (abandoned == 0 && timer.elapsed() < 5000) std::this_thread::sleep_for(10ms);
                // The loop gets to the signal after all: the program is being abandoned already.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        }
        if (c.loopRuns) {
            EXPECT_EQ(ended, c.signal);
            EXPECT_EQ(abandoned, 0);
        } else {
            EXPECT_EQ(abandoned, c.signal);
            EXPECT_FALSE(abandonedOnLoopThread);
            EXPECT_EQ(ended, 0);
        }
    }
}

}  // namespace
