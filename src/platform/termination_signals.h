#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace slidevane {

// Turns a request to end the program from outside (SIGTERM, SIGINT, SIGHUP: a logout, Ctrl+C, a
// closed terminal) into a call of `end` on the event loop's thread, so the program ends the way
// closing its window does: its offices first, its temporary folders gone. Only one may live at
// a time; the signals' former handling comes back when it goes.
class TerminationSignals {
  public:
    explicit TerminationSignals(std::function<void(int signal)> end);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    std::function<void(int)> end_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace slidevane
