#pragma once

#include <future>
#include <memory>
#include <vector>

namespace slidevane {

class AheadLoad;
class OfficeConnection;
struct OfficeDocument;

// Decks the job closed that their offices close on helper threads, after what each office is
// doing (a load ahead, most often), so that the job does not wait for that. Program's thread
// only; the helper threads touch only the document they close.
class OfficeCloses {
  public:
    // Has the document's office close it on a helper thread.
    void closeLater(const std::shared_ptr<OfficeDocument>& document);
    // Lets `load` (a load in `office` nobody takes) go on a helper thread: it stops, waits for
    // what it loads and closes that.
    void dropLater(const OfficeConnection* office, std::unique_ptr<AheadLoad> load);
    // Waits for the closes `office` makes: one that ends it (a crash on closing) shows before the
    // job puts another deck in it, so that the next deck does not take the blame.
    void settle(const OfficeConnection* office);
    // Waits for every close.
    void settleAll();

  private:
    struct Closing {
        const OfficeConnection* office;
        std::future<void> done;
    };
    void forgetDone();

    // Program's thread only.
    std::vector<Closing> closing_;
};

}  // namespace slidevane
