#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace slidevane::testing {

// Runs the event loop until `done` holds or `milliseconds` have passed; whether it holds.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace slidevane::testing
