#pragma once

#include <QString>

namespace slidevane {

// The skin component as the window uses it: a look loaded from a skin file and applied to the
// window.
class SkinFramework {
  public:
    virtual ~SkinFramework() = default;
    // Loads a skin file with an optional ini name; Failure when the file cannot be read or is
    // empty.
    virtual void LoadSkin(const QString& path, const QString& iniFileName) = 0;
    // The set of apply options, a bit each.
    virtual qint32 ApplyOptions() = 0;
    virtual void setApplyOptions(qint32 options) = 0;
    // Whether the skin sets the window's colours.
    virtual void setApplyColors(bool on) = 0;
    // Whether the skin sets the window's metrics (borders, caption height).
    virtual void setApplyMetrics(bool on) = 0;
    // Skins the window with the given handle.
    virtual void ApplyWindow(qint32 handle) = 0;
};

}  // namespace slidevane
