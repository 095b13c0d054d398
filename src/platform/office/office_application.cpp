#include "platform/office/office_application.h"

#include "common/failure.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_host.h"
#include "platform/office/office_presentation.h"

namespace slidevane {

OfficeApplication::OfficeApplication(std::shared_ptr<OfficeHost> host,
                                     std::shared_ptr<OfficeConnection> office)
    : host_(std::move(host)), office_(std::move(office)) {
    host_->sessionStarted();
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
    if (host_->closed())
        throw Failure(fail::AutomationError, QStringLiteral("The office engine has ended."));
    // Documents this instance already closed need no tracking.
    std::erase_if(documents_, [](const auto& document) { return !document->open; });
    std::shared_ptr<OfficeDocument> document =
        host_->openPresentation(office_, documents_.empty(), path);
    documents_.push_back(document);
    return std::make_unique<OfficePresentation>(host_, std::move(document));
}

void OfficeApplication::quit() {
    end();
}

void OfficeApplication::end() {
    if (ended_) return;
    ended_ = true;
    for (const std::shared_ptr<OfficeDocument>& document : documents_) {
        if (document->open) closeDocument(*document);
    }
    documents_.clear();
    host_->sessionEnded();
}

}  // namespace slidevane
