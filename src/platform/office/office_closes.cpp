#include "platform/office/office_closes.h"

#include "platform/office/office_document.h"

namespace slidevane {

void OfficeCloses::closeLater(const std::shared_ptr<OfficeDocument>& document) {
    std::erase_if(closing_, [](const Closing& closing) {
        return closing.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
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
