/*
 * A session over one office connection and the shared pool. Construction and end() bracket the
 * pool's session count. open() asks the pool for each presentation and keeps the document. end()
 * runs once, from quit() or the destructor, and closes what is still open.
 */
#include "platform/office/office_application.h"

#include "common/failure.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_pool.h"
#include "platform/office/office_presentation.h"

namespace slidevane {

OfficeApplication::OfficeApplication(std::shared_ptr<OfficePool> pool,
                                     std::shared_ptr<OfficeConnection> office)
    : pool_(std::move(pool)), office_(std::move(office)) {
    pool_->sessionStarted();
}

OfficeApplication::~OfficeApplication() {
    end();
}

QString OfficeApplication::name() {
    return kGenuineName;
}

// The office runs without a window; the wish is only kept.
void OfficeApplication::setVisible(bool visible) {
    visible_ = visible;
}

std::unique_ptr<Presentation> OfficeApplication::open(const QString& path, bool /*readOnly*/,
                                                      bool /*untitled*/, bool /*withWindow*/) {
    if (ended_) throw Failure(fail::AutomationError, QStringLiteral("The application has quit."));
    if (pool_->closed())
        throw Failure(fail::AutomationError, QStringLiteral("The office engine has ended."));
    // Documents this instance already closed need no tracking.
    std::erase_if(documents_, [](const auto& document) { return !document->deck->open(); });
    std::shared_ptr<OfficeDocument> document =
        pool_->openPresentation(office_, documents_.empty(), path);
    documents_.push_back(document);
    return std::make_unique<OfficePresentation>(pool_, std::move(document));
}

void OfficeApplication::quit() {
    end();
}

void OfficeApplication::end() {
    // Because of this flag, quit() followed by destruction calls sessionEnded() only once.
    if (ended_) return;
    ended_ = true;
    for (const std::shared_ptr<OfficeDocument>& document : documents_) {
        if (document->deck->open()) CloseDocument(*document);
    }
    documents_.clear();
    pool_->sessionEnded();
}

}  // namespace slidevane
