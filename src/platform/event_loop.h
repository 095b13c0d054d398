#pragma once

namespace slidevane {

// Yielding to the window's event loop: every pending window event is handled, then the
// caller goes on.
class EventLoop {
  public:
    virtual ~EventLoop() = default;
    virtual void yield() = 0;
};

class QtEventLoop : public EventLoop {
  public:
    void yield() override;
};

}  // namespace slidevane
