#pragma once

#include "mainwindow/inert_skin.h"

#include <QStringList>

namespace slidevane::testing {

// The program's skin component, with every member call recorded in order.
class RecordingSkin : public SkinFramework {
  public:
    void LoadSkin(const QString& path, const QString& iniFileName) override;
    qint32 ApplyOptions() override;
    void setApplyOptions(qint32 options) override;
    void setApplyColors(bool on) override;
    void setApplyMetrics(bool on) override;
    void ApplyWindow(qint32 handle) override;

    // Every call as "member name(arguments)".
    QStringList calls;

  private:
    InertSkin skin_;
};

}  // namespace slidevane::testing
