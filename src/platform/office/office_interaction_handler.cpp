#include "platform/office/office_interaction_handler.h"

#include "platform/office/uno_names.h"

#include <com/sun/star/document/FilterOptionsRequest.hpp>
#include <com/sun/star/document/LockedDocumentRequest.hpp>
#include <com/sun/star/document/XInteractionFilterOptions.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>

namespace slidevane {

namespace {

// The office's error codes carry this in their top bits when they are only warnings.
constexpr sal_uInt32 kWarningMask = 0x80000000;

// The first of `request`'s continuations that is an `Answer`.
template <class Answer>
Reference<Answer> continuation(const Reference<css::task::XInteractionRequest>& request) {
    for (const Reference<css::task::XInteractionContinuation>& offered :
         request->getContinuations()) {
        if (const Reference<Answer> answer(offered, UNO_QUERY); answer.is()) return answer;
    }
    return {};
}

// Selects the first continuation offered of the kinds given, in that order; false when none
// was offered.
template <class Answer, class... Others>
bool select(const Reference<css::task::XInteractionRequest>& request) {
    if (const Reference<Answer> answer = continuation<Answer>(request); answer.is()) {
        answer->select();
        return true;
    }
    if constexpr (sizeof...(Others) > 0) return select<Others...>(request);
    return false;
}

}  // namespace

void OfficeInteractionHandler::handle(const Reference<css::task::XInteractionRequest>& request) {
    if (!request.is()) return;
    const css::uno::Any asked = request->getRequest();
    // Every kind of password request (ODF, Microsoft formats, to open or to modify) is one.
    if (cppu::UnoType<css::task::PasswordRequest>::get().isAssignableFrom(asked.getValueType())) {
        passwordAsked_ = true;
        select<css::task::XInteractionAbort>(request);
        return;
    }
    if (css::task::ErrorCodeRequest error; asked >>= error) {
        if ((static_cast<sal_uInt32>(error.ErrCode) & kWarningMask) == kWarningMask)
            select<css::task::XInteractionApprove, css::task::XInteractionAbort>(request);
        else
            select<css::task::XInteractionAbort>(request);
        return;
    }
    if (asked.isExtractableTo(cppu::UnoType<css::document::LockedDocumentRequest>::get())) {
        // Opened read-only in any case: someone else's lock does not matter.
        select<css::task::XInteractionApprove, css::task::XInteractionAbort>(request);
        return;
    }
    if (asked.isExtractableTo(cppu::UnoType<css::document::FilterOptionsRequest>::get())) {
        select<css::document::XInteractionFilterOptions, css::task::XInteractionAbort>(request);
        return;
    }
    // A damaged package to repair, a filter to choose, anything else: the load fails.
    select<css::task::XInteractionAbort>(request);
}

}  // namespace slidevane
