#pragma once

#include "platform/presentation_application.h"

#include <QString>

#include <memory>

namespace slidevane {

class Clipboard;

// The engine module's file name; the program looks for it in its own folder.
inline const QString kOfficeModuleName = QStringLiteral("libslidevane_office.so");

// Stands in when the office engine cannot be loaded: every instance fails with the reason.
class NullEngine : public PresentationEngine {
  public:
    explicit NullEngine(QString reason) : reason_(std::move(reason)) {}
    std::unique_ptr<PresentationApplication> createInstance() override;
    std::unique_ptr<PresentationApplication> attachRunning() override;

  private:
    QString reason_;
};

// The office engine from the module `modulePath`, drawing slides at the screen's logical
// resolution with `offices` offices (0: as many as the machine's cores and memory serve); a
// NullEngine when the module (or the LibreOffice it needs) cannot be loaded.
std::unique_ptr<PresentationEngine> LoadOfficeEngine(Clipboard& clipboard,
                                                     const QString& modulePath, int offices = 0);

}  // namespace slidevane
