#pragma once

#include "platform/office/office_memory.h"
#include "platform/presentation_application.h"

#include <QString>

#include <QTimer>
#include <chrono>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace slidevane {

class Clipboard;
class OfficePool;

// How the office engine finds and supervises LibreOffice.
struct OfficeSettings {
    // The office program itself (soffice.bin); empty looks in the usual places.
    QString program;
    // Longest wait for a started office to accept the connection. A healthy one takes a few
    // seconds, a fresh profile's set-up included.
    std::chrono::milliseconds startTimeout{std::chrono::seconds(30)};
    // Longest wait for any one call into the office (opening a large deck included); the
    // office is ended when a call takes longer.
    std::chrono::milliseconds callTimeout{std::chrono::seconds(120)};
    // The most memory, in bytes, that one office may hold while it starts or a call into it
    // runs; an office that holds more is ended, and the deck it was opening or drawing is
    // reported as needing more memory than this. 0: no limit.
    std::uint64_t memoryLimit = OfficeMemory::defaultLimit();
    // The warm office is ended this long after the last instance was released.
    std::chrono::milliseconds idleShutdown{std::chrono::seconds(15)};
    // Offices in work at once: the first serves the job, the others load and draw its next
    // presentations ahead. 0: one per core, as far as the memory available allows.
    int offices = 0;
    // Slide pictures have the slide's size in inches times this many pixels.
    double dotsPerInch = 96.0;
    // The office's private profile, kept between runs so that a start skips the profile's
    // set-up and the restart that follows it; empty: "office-profile" in the user's cache
    // folder. Another copy of the program using it already means a temporary profile instead.
    QString keptProfile;
    // The office runs in a sandbox (bubblewrap): no network, and write access only to its own
    // folders. Where bubblewrap is missing or cannot isolate it, it runs as it is.
    bool sandbox = true;
    // The bubblewrap program; empty: "bwrap" on the search path.
    QString bubblewrap;
    // Takes the one line that tells the user the office runs in a way they would not expect
    // (without a sandbox, on a fresh profile instead of the kept one); empty: standard error.
    std::function<void(const QString& line)> warn;
};

// The presentation application played by LibreOffice Impress, driven headless over UNO.
// One warm office process serves the instances one after another; each instance is a session
// on it. The office runs with a private profile of its own (kept in the user's cache folder),
// so the user's own LibreOffice is neither touched nor in the way, and it never outlives the
// engine.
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
    void setResolution(double dotsPerInch) override;
    void abandon() override;

    // The process id of the office currently serving the instances; 0 when none runs.
    qint64 officeProcessId() const;
    // Every office process of the engine that runs now (the second one included).
    QList<qint64> officeProcessIds() const;
    // Ends the warm office now; the next instance starts a fresh one.
    void shutdownOffice();

  private:
    std::shared_ptr<OfficePool> pool_;
    std::mutex abandonMutex_;  // pool_ between the destructor and abandon()
    // Watches a start in the background for a probe.
    std::unique_ptr<QTimer> probeTimer_;
};

// The office program to start when the settings name none; empty when none is installed.
QString findOfficeProgram();

}  // namespace slidevane
