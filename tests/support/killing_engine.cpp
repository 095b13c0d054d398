/*
 * Wraps the real office engine so a test can kill or stop its office processes at one chosen
 * moment of a job. Only `createInstance` is wrapped, by Application. Each `open` reports to
 * `opened`, which records the most offices seen and, for the victim with slide 0, waits and then
 * calls `killOffices`. For the victim with another slide, the presentation is wrapped in Victim,
 * whose `copySlide` calls `killOffices` before passing the request on. `killOffices` either sends
 * the chosen signal to the offices other than the first, or SIGKILLs all of them (or only the
 * share's) and waits for them to end.
 */
#include "support/killing_engine.h"

#include "platform/office/office_engine.h"
#include "support/process_ended.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>

#include <sys/wait.h>

namespace slidevane::testing {

namespace {

// Ended and ready to be reaped, all its threads gone (the office is a child of this process);
// not reaped here, so that the engine finds out by itself.
bool officeEnded(qint64 pid) {
    // WNOWAIT leaves the zombie for the engine to reap. With WNOHANG a still-running child leaves
    // si_pid as 0, which is why `info` starts zeroed.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        return info.si_pid != 0;
    // Not a child: a sandboxed office runs below the sandbox's own processes.
    return processEnded(pid);
}

}  // namespace

// The victim's presentation: asking for the chosen slide kills the offices first.
class KillingEngine::Victim : public Presentation {
  public:
    Victim(KillingEngine& engine, std::unique_ptr<Presentation> inner)
        : engine_(engine), inner_(std::move(inner)) {}
    qint32 slideCount() override { return inner_->slideCount(); }
    void copySlide(qint16 number) override {
        // A nonzero share id means another office is drawing part of this deck.
        const bool shared = engine_.inner_.shareProcessId() != 0;
        if (shared) ++engine_.sharedSlides;
        // With `shareOnly`, the kill happens at the first slide at or after `slide_` that is asked
        // for while a share exists, and only once (kills still 0). For example, with slide_ 3 and
        // the deck split only at slide 5, it happens at 5. Otherwise it happens exactly at slide
        // `slide_`.
        const bool now = engine_.shareOnly_
                             ? shared && number >= engine_.slide_ && engine_.kills == 0
                             : number == engine_.slide_;
        // The offices are killed before the request is passed on, so the request meets them
        // already dead.
        if (now) engine_.killOffices();
        inner_->copySlide(number);
    }
    void close() override { inner_->close(); }
    bool isOpen() override { return inner_->isOpen(); }

  private:
    KillingEngine& engine_;
    std::unique_ptr<Presentation> inner_;
};

class KillingEngine::Application : public PresentationApplication {
  public:
    Application(KillingEngine& engine, std::unique_ptr<PresentationApplication> inner)
        : engine_(engine), inner_(std::move(inner)) {}
    QString name() override { return inner_->name(); }
    void setVisible(bool visible) override { inner_->setVisible(visible); }
    std::unique_ptr<Presentation> open(const QString& path, bool readOnly, bool untitled,
                                       bool withWindow) override {
        auto presentation = inner_->open(path, readOnly, untitled, withWindow);
        // Called after the inner open, so the office that served the open is counted, and a
        // slide-0 kill lands right after the deck has opened.
        engine_.opened(path);
        // Slide 0 is handled in `opened`, so only a later slide of the victim needs the wrapper;
        // every other deck passes through unchanged.
        if (path != engine_.victim_ || engine_.slide_ == 0) return presentation;
        return std::make_unique<Victim>(engine_, std::move(presentation));
    }
    void quit() override { inner_->quit(); }

  private:
    KillingEngine& engine_;
    std::unique_ptr<PresentationApplication> inner_;
};

KillingEngine::KillingEngine(OfficeEngine& inner, QString victim, qint16 slide, int signal,
                             bool shareOnly)
    : inner_(inner),
      victim_(std::move(victim)),
      slide_(slide),
      signal_(signal),
      shareOnly_(shareOnly) {}

std::unique_ptr<PresentationApplication> KillingEngine::createInstance() {
    // Applications from `attachRunning` are returned unwrapped, so their opens are neither counted
    // nor watched.
    return std::make_unique<Application>(*this, inner_.createInstance());
}

std::unique_ptr<PresentationApplication> KillingEngine::attachRunning() {
    return inner_.attachRunning();
}

void KillingEngine::expect(const QStringList& paths, qint16 slide) {
    inner_.expect(paths, slide);
}

void KillingEngine::setSlideSize(const SlideSize& size) {
    inner_.setSlideSize(size);
}

void KillingEngine::opened(const QString& path) {
    // The office count is sampled once at each open, so `mostOffices` is the highest count seen at
    // those moments.
    mostOffices = std::max(mostOffices, static_cast<int>(inner_.officeProcessIds().size()));
    if (path != victim_ || slide_ != 0) return;
    // Time for slides loaded ahead to be drawn: they must not be handed out all the same.
    QThread::msleep(1500);
    killOffices();
}

void KillingEngine::killOffices() {
    // Any signal other than SIGKILL spares the first office. Signal 0 sends nothing, but it still
    // counts as a kill, and nothing is waited for.
    if (signal_ != SIGKILL) {
        const qint64 first = inner_.officeProcessId();
        for (const qint64 pid : inner_.officeProcessIds()) {
            if (signal_ != 0 && pid != first) ::kill(static_cast<pid_t>(pid), signal_);
        }
        ++kills;
        return;
    }
    QList<qint64> offices = inner_.officeProcessIds();
    // With `shareOnly`, the list becomes just the share's single id.
    if (shareOnly_) offices = {inner_.shareProcessId()};
    // A 0 id means there is no such office. Passing 0 to `kill` would signal the whole process
    // group, so nothing is sent or counted.
    if (offices.contains(0)) return;
    for (const qint64 pid : offices) ::kill(static_cast<pid_t>(pid), SIGKILL);
    // One ten-second deadline is shared by all the offices, not given to each. They are polled
    // every 5 ms, and the kill is counted even if the deadline passes.
    QElapsedTimer waited;
    waited.start();
    for (const qint64 pid : offices) {
        while (!officeEnded(pid) && waited.elapsed() < 10000) QThread::msleep(5);
    }
    ++kills;
}

}  // namespace slidevane::testing
