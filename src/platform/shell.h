#pragma once

#include <QString>

namespace slidevane {

// What the program asks of the desktop shell.
class Shell {
  public:
    virtual ~Shell() = default;
    // Opens a folder in the user's file manager.
    virtual void openFolder(const QString& folder) = 0;
};

class DesktopShell : public Shell {
  public:
    void openFolder(const QString& folder) override;
};

}  // namespace slidevane
