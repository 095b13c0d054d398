#pragma once

#include "platform/presentation_application.h"

#include <QString>

#include <memory>

#include <csignal>

namespace slidevane {
class OfficeEngine;
}

namespace slidevane::testing {

// The real engine, with every office of it killed at one moment of a job: right after the
// deck `victim` was opened (`slide` 0), or when slide `slide` of it is asked for. Nothing is
// killed for an empty victim. With `signal` SIGSTOP, the offices other than the first (those
// loading ahead) are stopped instead, and left so; with 0, nothing is sent, and the job waits
// the same moment at the victim. With `shareOnly`, only the office drawing part of the victim for
// the job is killed, once, at the first slide from `slide` on that is asked for while such an
// office exists (the deck is split when an office is free, which may be a few slides in).
class KillingEngine : public PresentationEngine {
  public:
    KillingEngine(OfficeEngine& inner, QString victim, qint16 slide = 0, int signal = SIGKILL,
                  bool shareOnly = false);

    std::unique_ptr<PresentationApplication> createInstance() override;
    std::unique_ptr<PresentationApplication> attachRunning() override;
    void expect(const QStringList& paths, qint16 slide) override;
    void setSlideSize(const SlideSize& size) override;

    int mostOffices = 0;  // the most office processes seen at one time
    int kills = 0;
    // Slides of the victim asked for while another office drew part of it.
    int sharedSlides = 0;

  private:
    class Application;
    class Victim;

    void opened(const QString& path);
    // Kills every office (or the victim's share's) and waits until they are gone.
    void killOffices();

    OfficeEngine& inner_;
    QString victim_;
    qint16 slide_;
    int signal_;
    bool shareOnly_;
};

}  // namespace slidevane::testing
