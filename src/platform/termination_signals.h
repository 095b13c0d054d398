#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

namespace slidevane {

// Turns a request to end the program from outside (SIGTERM, SIGINT, SIGHUP: a logout, Ctrl+C, a
// closed terminal) into a call of `end` on the event loop's thread, so the program ends the way
// closing its window does: its offices first, its temporary folders gone.
// That thread may be held up in a call into an office that does not answer (a stopped one, a
// deck that takes minutes to load), so that the loop never gets to `end`. When the program still
// runs `grace` after a signal, `abandon` is called on a thread of this object's own instead: it
// must end the program at once without the loop's thread (kill the offices, remove the folders,
// _Exit), and may run while `end` is under way. `end` is not called once `abandon` has begun.
// Only one may live at a time; the signals' former handling comes back when it goes.
class TerminationSignals {
  public:
    explicit TerminationSignals(std::function<void(int signal)> end,
                                std::function<void(int signal)> abandon = {},
                                std::chrono::milliseconds grace = std::chrono::seconds(1));
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void watch();

    std::function<void(int)> end_;
    std::function<void(int)> abandon_;
    std::chrono::milliseconds grace_;
    int fds_[2] = {-1, -1};    // the signal handler to the event loop
    int watch_[2] = {-1, -1};  // the signal handler (and the destructor, with 0) to the thread
    std::atomic<bool> abandoning_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::thread watcher_;
};

}  // namespace slidevane
