#pragma once

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <cppuhelper/implbase1.hxx>

#include <atomic>

namespace slidevane {

// What the office asks while it loads a deck, answered the way it answers for a hidden load of
// its own (warnings passed over, the default filter options taken, a locked file opened
// anyway, anything else turned down), so no dialog can ever wait for an answer. A request for
// a password is turned down too, and remembered: the program then says why the deck did not
// open instead of calling it damaged.
// The office calls it on a thread of the UNO bridge while the load waits.
class OfficeInteractionHandler
    : public ::cppu::WeakImplHelper1<::com::sun::star::task::XInteractionHandler> {
  public:
    void SAL_CALL handle(
        const ::com::sun::star::uno::Reference<::com::sun::star::task::XInteractionRequest>&
            request) override;

    // The office asked for a password (to open the deck, or its encrypted package).
    bool passwordAsked() const { return passwordAsked_; }

  private:
    std::atomic<bool> passwordAsked_ = false;
};

}  // namespace slidevane
