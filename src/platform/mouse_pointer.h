#pragma once

namespace slidevane {

// Mouse pointer codes of a window or control.
namespace pointer {
constexpr int Default = 0;
constexpr int Arrow = 1;
constexpr int Busy = 11;
constexpr int Custom = 99;  // the image loaded from a pointer file
}  // namespace pointer

// The pointer state of a window, which handlers read and write; while it is busy the handlers
// that remove, move or clear list entries do nothing.
class MousePointer {
  public:
    virtual ~MousePointer() = default;
    virtual int mousePointer() const = 0;
    // Failure 380 for a code the window does not know.
    virtual void setMousePointer(int code) = 0;
};

}  // namespace slidevane
