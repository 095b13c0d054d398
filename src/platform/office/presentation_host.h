#pragma once

#include <QString>

#include <memory>

namespace slidevane {

class Clipboard;
struct OfficeDocument;
struct OfficeSettings;

// What a presentation open in an office needs of the engine that opened it. The engine's pool
// of offices is one; a presentation sees no more of it than this.
class PresentationHost {
  public:
    virtual ~PresentationHost() = default;

    // The engine has ended: its presentations count as closed.
    virtual bool closed() const = 0;
    // The resolution slides are drawn at, and how many are drawn ahead.
    virtual const OfficeSettings& settings() const = 0;
    // A new private file name, without extension, for one drawn slide.
    virtual QString renderFile() = 0;
    // Where a copied slide goes.
    virtual Clipboard& clipboard() = 0;
    // The job asks for a slide, waits for one, or has every slide it wants of a presentation
    // drawn: the next files go to offices that became free meanwhile.
    virtual void handOutWork() = 0;
    // The job is at slide `next` (from 0) of `document`: an office that has become idle may
    // take the deck's last part, if it is still worth a second load.
    virtual void offerTail(OfficeDocument& document, qint32 next) = 0;
    // Closes a presentation for the job, which goes on at once; its office is then free for
    // other work.
    virtual void closePresentation(const std::shared_ptr<OfficeDocument>& document) = 0;
};

}  // namespace slidevane
