#pragma once

#include <QString>

namespace slidevane {

// The skin component's members that the window calls.
class SkinFramework {
  public:
    virtual ~SkinFramework() = default;
    // Member 2: loads a skin file with an optional ini name; Failure when the file cannot be
    // read or is empty.
    virtual void LoadSkin(const QString& path, const QString& iniFileName) = 0;
    // Member 1: the apply options bit set.
    virtual qint32 ApplyOptions() = 0;
    virtual void setApplyOptions(qint32 options) = 0;
    // Member 5.
    virtual void setApplyColors(bool on) = 0;
    // Member 10.
    virtual void setApplyMetrics(bool on) = 0;
    // Member 3: skins the window with the given handle.
    virtual void ApplyWindow(qint32 handle) = 0;
};

}  // namespace slidevane
