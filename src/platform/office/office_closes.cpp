/*
 * Each close or drop runs in a std::async task, and its future is stored with its office.
 * forgetDone() prunes the finished tasks before each new one is added. settle() waits on one
 * office's futures, and settleAll() waits on all of them.
 */
#include "platform/office/office_closes.h"

#include "platform/office/load_ahead_queue.h"
#include "platform/office/office_document.h"

namespace slidevane {

void OfficeCloses::forgetDone() {
    std::erase_if(closing_, [](const Closing& closing) {
        return closing.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void OfficeCloses::dropLater(const OfficeConnection* office, std::unique_ptr<AheadLoad> load) {
    forgetDone();
    // The helper's lambda owns the load, so reset() runs the load's destructor on that thread
    // rather than the program's.
    std::shared_ptr<AheadLoad> dropped = std::move(load);
    closing_.push_back(
        {office, std::async(std::launch::async,
                            [dropped = std::move(dropped)]() mutable { dropped.reset(); })});
}

void OfficeCloses::closeLater(const std::shared_ptr<OfficeDocument>& document) {
    forgetDone();
    document->deck->closing();
    closing_.push_back({document->office.get(),
                        std::async(std::launch::async, [document] { CloseDocument(*document); })});
}

void OfficeCloses::settle(const OfficeConnection* office) {
    for (Closing& closing : closing_) {
        if (closing.office == office) closing.done.wait();
    }
}

void OfficeCloses::settleAll() {
    for (Closing& closing : closing_) closing.done.wait();
    closing_.clear();
}

}  // namespace slidevane
