#pragma once

#include "platform/office/office_settings.h"
#include "platform/presentation_application.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

namespace slidevane {

class Clipboard;
class OfficePool;

// The presentation application played by LibreOffice Impress, driven headless over UNO.
// The first office of its pool serves the instances one after another, each a session on it,
// and is kept warm; the others load the next presentations of a job ahead. Each office runs
// with a private profile of its own (kept in the user's cache folder), so the user's own
// LibreOffice is neither touched nor in the way, and none outlives the engine.
// Use from one thread (the UI thread); a watchdog thread ends an office that stops answering.
// abandon() alone may come from any thread, also while the engine is being destroyed.
class OfficeEngine : public PresentationEngine {
  public:
    explicit OfficeEngine(Clipboard& clipboard, OfficeSettings settings = {});
    ~OfficeEngine() override;
    OfficeEngine(const OfficeEngine&) = delete;
    OfficeEngine& operator=(const OfficeEngine&) = delete;

    std::unique_ptr<PresentationApplication> createInstance() override;
    std::unique_ptr<PresentationApplication> attachRunning() override;
    void prepare() override;
    void probe(const std::function<void(bool created)>& done) override;
    void expect(const QStringList& paths, qint16 slide) override;
    void setSlideSize(const SlideSize& size) override;
    void setSlideText(bool wanted) override;
    void setHiddenSkipped(bool skipped) override;
    void abandon() override;

    // The process id of the office currently serving the instances; 0 when none runs.
    qint64 officeProcessId() const;
    // Every office process of the engine that runs now, those loading ahead included.
    QList<qint64> officeProcessIds() const;
    // The process id of an office drawing part of the job's open deck for it; 0 when none does.
    qint64 shareProcessId() const;
    // Ends the offices now; the next instance starts a fresh one.
    void shutdownOffice();

  private:
    std::shared_ptr<OfficePool> pool_;
    std::mutex abandonMutex_;  // pool_ between the destructor and abandon()
    // Watches a start in the background for a probe.
    std::unique_ptr<QTimer> probeTimer_;
};

}  // namespace slidevane
