#pragma once

#include "common/failure.h"
#include "platform/office/load_ahead_queue.h"
#include "platform/office/office_pool_memory.h"
#include "platform/office/office_profiles.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/office_settings.h"
#include "platform/office/office_slot.h"
#include "platform/office/office_watchdog.h"
#include "platform/office/presentation_host.h"
#include "platform/private_folder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace slidevane {

class Clipboard;
class OfficeConnection;
struct OfficeDocument;

// What the engine and its instances share: the settings, the clipboard, the watchdog, and the
// offices. The first office serves the instances and is kept warm; on a machine with more
// cores further offices load the next presentations of a job ahead, in list order, and draw
// their first slides while the program works on the current one. Lives as long as the engine
// or its last instance.
class OfficePool : public PresentationHost {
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

    // Instances come and go; the offices are ended a while after the last one went.
    void sessionStarted();
    void sessionEnded();

    qint64 officeProcessId() const;
    // Every office of the engine that runs now.
    QList<qint64> officeProcessIds() const;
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
    // A profile of this run's own for the slot's offices, in the temporary folder.
    QString freshProfile(const OfficeSlot& slot) const;
    // What every start needs: the program, the temporary folder, UNO and the slot's profile.
    void prepareStart(OfficeSlot& slot);
    std::shared_ptr<OfficeConnection> newConnection(const QString& profile);
    // The first office, started on this thread, falling back to a fresh profile when the kept
    // one stops it.
    std::shared_ptr<OfficeConnection> startFirstOffice();
    // Spawns the slot's office and has it finish starting in the background, then, with
    // `warmUp` (for an office no file waits for yet), draw the warm-up deck.
    void startInBackground(OfficeSlot& slot, bool warmUp = true);
    // A background start of the slot that has ended is settled; a kept profile its office
    // could not start with is not tried again.
    void settle(OfficeSlot& slot);
    // Hands the next files of the job to offices that are not busy.
    void loadAhead();
    // Waits for the closes `office` makes: one that ends it (a crash on closing) shows before the
    // job puts another deck in it, so that the next deck does not take the blame.
    void settleCloses(const OfficeConnection* office);
    // Whether the slot's office has work for a presentation open now or loaded ahead, or holds
    // as many loads ahead as it may.
    bool busy(const OfficeSlot& slot) const;
    // Tells the memory watch what each office holds for the job now.
    void shareMemory();
    // The most one office may hold: its own limit, never above the pool's; 0: none.
    std::uint64_t officeMemoryLimit() const;
    // Waits until `load` is loaded and its office answers. An office that stays stopped for
    // kStallBound while `anotherFree` gives way, and the deck loads where the job is then.
    void awaitLoad(const OfficePrefetch& load, bool anotherFree);
    // Set up once, used by every start.
    Clipboard& clipboard_;
    OfficeSettings settings_;
    OfficeSandbox sandbox_;
    OfficeProfiles profiles_;
    OfficeWatchdog watchdog_;
    css::uno::Reference<css::uno::XComponentContext> local_;
    std::optional<PrivateFolder> folder_;
    int officesStarted_ = 0;
    quint64 renders_ = 0;

    // What abandon() touches, from any thread.
    std::mutex folderMutex_;
    QByteArray folderBytes_;
    std::atomic<bool> abandoned_ = false;

    // The offices; the first serves the instances. Touched on the program's thread only.
    std::vector<std::unique_ptr<OfficeSlot>> slots_;
    // Starts of the first office that failed in a row, and the last one's failure.
    int failedStarts_ = 0;
    std::optional<Failure> lastStartFailure_;
    LoadAheadQueue queue_;
    std::vector<std::weak_ptr<OfficeDocument>> open_;
    // Presentations the job closed that their offices are closing.
    struct Closing {
        const OfficeConnection* office;
        std::future<void> done;
    };
    std::vector<Closing> closing_;

    // Instances and the idle shutdown.
    int sessions_ = 0;
    bool closed_ = false;
    std::unique_ptr<QTimer> idleTimer_;
    bool keepWarm_ = false;

    // The office the job waits for or loads in now; it never gives way for memory.
    const OfficeConnection* jobOffice_ = nullptr;
    // Last, so that its thread ends before the offices and the watchdog go.
    OfficePoolMemory memory_;
};

}  // namespace slidevane
