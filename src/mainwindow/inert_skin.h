#pragma once

#include "mainwindow/skin_framework.h"

namespace slidevane {

// The program's skin component: it refuses a skin file it cannot read, keeps its options and
// draws nothing; the window's colours change without it.
class InertSkin : public SkinFramework {
  public:
    void LoadSkin(const QString& path, const QString& iniFileName) override;
    qint32 ApplyOptions() override { return applyOptions_; }
    void setApplyOptions(qint32 options) override { applyOptions_ = options; }
    void setApplyColors(bool) override {}
    void setApplyMetrics(bool) override {}
    void ApplyWindow(qint32) override {}

  private:
    qint32 applyOptions_ = 0;
};

}  // namespace slidevane
