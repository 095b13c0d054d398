#pragma once

#include "common/failure.h"
#include "platform/office/office_closes.h"
#include "platform/office/office_pool_memory.h"
#include "platform/office/office_scheduler.h"
#include "platform/office/office_settings.h"
#include "platform/office/office_slot.h"
#include "platform/office/office_starter.h"
#include "platform/office/presentation_host.h"
#include "platform/office/scheduler_offices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace slidevane {

class Clipboard;
class OfficeConnection;
class OfficePrefetch;
struct OfficeDocument;

// What the engine and its instances share: the settings, the clipboard, the watchdog, and the
// offices. The first office serves the instances and is kept warm; on a machine with more
// cores further offices load the next presentations of a job ahead, in list order, and draw
// their first slides while the program works on the current one. Lives as long as the engine
// or its last instance. What to load where is the scheduler's to decide (OfficeScheduler); the
// pool carries it out over its slots (SchedulerOffices), and starts offices through its
// starter. Program's thread only, but for abandon().
class OfficePool : public PresentationHost, private SchedulerOffices {
  public:
    OfficePool(Clipboard& clipboard, OfficeSettings settings);
    ~OfficePool() override;
    OfficePool(const OfficePool&) = delete;
    OfficePool& operator=(const OfficePool&) = delete;

    // The running first office, started when none runs or the last one died; Failure 429 when
    // the office cannot be started. After kFailedStartsToGiveUp starts in a row that failed,
    // until the next job, the last failure comes at once: a job does not wait for an office
    // that will not start once per file.
    std::shared_ptr<OfficeConnection> connection();
    // Starts the first office, and the second, in the background and keeps them running,
    // instances or not, until the engine ends. A start that fails shows when an instance is next
    // asked for.
    void warmUp();
    // A start in the background is under way and not finished yet. Asked on the program's
    // thread, it also starts the office again when it asked for that (a new profile).
    bool warming();
    void shutdownOffice();
    // The engine is gone: the offices end and every later call fails.
    void close();
    bool closed() const override { return closed_; }
    // Kills every office now and removes the temporary folder, from any thread, also while the
    // program's thread waits for an office or closes the pool; every later start fails.
    void abandon();

    // The presentations a job will open next, in order, and the slide it copies from each (from
    // 1; 0: all, in order). Only a hint: free offices load them ahead in this order.
    void expect(const QStringList& paths, qint16 slide);
    // Opens `path` for an instance whose office is `office` (replaced when it died while the
    // instance held nothing open): the presentation loaded ahead when it is that file and
    // still the same, else loaded now. Either way free offices then load the next ones ahead.
    std::shared_ptr<OfficeDocument> openPresentation(std::shared_ptr<OfficeConnection>& office,
                                                     bool holdsNothing, const QString& path);
    // Free offices load the next files ahead.
    void handOutWork() override;
    // Closed for the job at once; its office closes it after what it is doing (a load ahead,
    // most often), so that the job does not wait for that.
    void closePresentation(const std::shared_ptr<OfficeDocument>& document) override;
    // An office that was starting or busy when the deck opened may take its last part later.
    void offerTail(OfficeDocument& document, qint32 next) override;

    // Instances come and go; the offices are ended a while after the last one went.
    void sessionStarted();
    void sessionEnded();

    qint64 officeProcessId() const;
    // Every office of the engine that runs now.
    QList<qint64> officeProcessIds() const;
    // An office drawing part of the job's open deck for it; 0: none.
    qint64 shareProcessId() const;
    // Offices in work at once: the setting, else one per core as far as the memory available
    // gives each its share.
    int officeCount() const { return int(slots_.size()); }
    Clipboard& clipboard() override { return clipboard_; }
    const OfficeSettings& settings() const override { return settings_; }
    // Slides are drawn at this size from now on.
    void setSlideSize(const SlideSize& size);
    // Loads read each slide's text from now on.
    void setSlideText(bool wanted);
    // Hidden slides are not drawn ahead from now on.
    void setHiddenSkipped(bool skipped);
    // A new private file name, without extension, for one drawn slide.
    QString renderFile() override;

  private:
    // The offices as the scheduler sees them.
    int count() const override { return int(slots_.size()); }
    State state(int office) override;
    OfficeKey key(int office) const override;
    bool start(int office) override;
    std::unique_ptr<AheadLoad> loadAhead(int office, const QString& path,
                                         std::shared_ptr<DeckState> deck,
                                         qint64 pictureBudget) override;

    // Opens `path` in `office` on this thread, as `deck`.
    std::shared_ptr<OfficeDocument> loadForJob(std::shared_ptr<OfficeConnection>& office,
                                               bool holdsNothing, const QString& path,
                                               qint16 wanted);
    // Has an idle office draw the last part of the job's `document`, from past slide `next`
    // (from 0) and what its own office draws ahead, when the scheduler finds that it pays.
    void split(OfficeDocument& document, qint32 next);
    // Hands the next files of the job to offices that are not busy.
    void loadAhead();
    // The budgets the scheduler keeps to, from the settings and the memory watch.
    OfficeScheduler::Budget budget() const;
    // Tells the memory watch what each office holds for the job now.
    void shareMemory();
    // Waits until `load` is loaded and its office answers. An office that stays stopped for
    // kStallBound while `anotherFree` gives way, and the deck loads where the job is then.
    void awaitLoad(const OfficePrefetch& load, bool anotherFree);
    // The job waits for or loads in `office` now (null: none): it never gives way for memory.
    void claimForJob(const OfficeConnection* office);

    // Set up once. Program's thread only.
    Clipboard& clipboard_;
    OfficeSettings settings_;
    // Starts offices; abandon() reaches it from any thread.
    OfficeStarter starter_;

    // The offices; the first serves the instances. Program's thread only.
    std::vector<std::unique_ptr<OfficeSlot>> slots_;
    // Starts of the first office that failed in a row, and the last one's failure. Program's
    // thread only.
    int failedStarts_ = 0;
    std::optional<Failure> lastStartFailure_;
    // What is loaded where, and the decks closing. Program's thread only.
    OfficeScheduler scheduler_;
    OfficeCloses closes_;

    // Instances and the idle shutdown. Program's thread only.
    int sessions_ = 0;
    bool closed_ = false;
    std::unique_ptr<QTimer> idleTimer_;
    bool keepWarm_ = false;

    // Last, so that its thread ends before the offices and the watchdog go. Its own lock.
    OfficePoolMemory memory_;
};

}  // namespace slidevane
