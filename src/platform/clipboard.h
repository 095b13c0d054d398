#pragma once

#include <QImage>

#include <mutex>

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

// The program's own clipboard, which slides travel through on their way to disk. It is private
// to the program: a job neither wipes what the user copied nor offers every slide to clipboard
// managers, and nothing the user copies during a job can end up under a slide's name.
class PrivateClipboard : public Clipboard {
  public:
    void setImage(const QImage& image) override;
    QImage image(qint32 format) override;

  private:
    // The office's helper threads may hand over a picture while the job reads one.
    std::mutex mutex_;
    QImage picture_;
};

}  // namespace slidevane
