#pragma once

#include "platform/presentation_application.h"

#include <QString>

#include <memory>
#include <vector>

namespace slidevane {

class OfficePool;
class OfficeConnection;
struct OfficeDocument;

// One instance: a session on the pool. What it opens comes from the office that loaded it ahead,
// or else opens in the pool's first office; documents it opened and left open are closed when it
// quits or goes.
class OfficeApplication : public PresentationApplication {
  public:
    OfficeApplication(std::shared_ptr<OfficePool> pool, std::shared_ptr<OfficeConnection> office);
    ~OfficeApplication() override;
    OfficeApplication(const OfficeApplication&) = delete;
    OfficeApplication& operator=(const OfficeApplication&) = delete;

    QString name() override;
    void setVisible(bool visible) override;
    std::unique_ptr<Presentation> open(const QString& path, bool readOnly, bool untitled,
                                       bool withWindow) override;
    void quit() override;

    bool visible() const { return visible_; }

  private:
    void end();

    std::shared_ptr<OfficePool> pool_;
    std::shared_ptr<OfficeConnection> office_;
    std::vector<std::shared_ptr<OfficeDocument>> documents_;
    bool visible_ = false;
    bool ended_ = false;
};

}  // namespace slidevane
