/*
 * Qt form of yielding: processEvents handles every event already pending for the application, then
 * returns.
 */
#include "platform/event_loop.h"

#include <QCoreApplication>

namespace slidevane {

void QtEventLoop::yield() {
    QCoreApplication::processEvents();
}

}  // namespace slidevane
