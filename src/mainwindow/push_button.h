#pragma once

#include <QPushButton>

namespace slidevane {

// A push button whose caption wraps onto several lines when the button is narrow, as the
// tall "Move Up" and "Move Down" buttons need.
class PushButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace slidevane
