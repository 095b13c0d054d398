#pragma once

#include <QImage>

namespace slidevane {

// The clipboard picture, behind an interface so tests and the office engine can share one.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void setImage(const QImage& image) = 0;
    // The picture on the clipboard; throws Failure when there is none. Format 0 lets the
    // clipboard pick the picture format it offers.
    virtual QImage image(qint32 format) = 0;
};

// The system clipboard (QClipboard).
class SystemClipboard : public Clipboard {
  public:
    void setImage(const QImage& image) override;
    QImage image(qint32 format) override;
};

}  // namespace slidevane
