#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace slidevane::testing {

// Runs the event loop until `done` holds or `milliseconds` have passed; whether it holds.
// Between checks it sleeps until an event comes or 20 ms pass, so that a wait for another
// process leaves the cores to that process.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(20);
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

}  // namespace slidevane::testing
