#pragma once

#include "export/image_format.h"
#include "export/job_counts.h"
#include "platform/mouse_pointer.h"

#include <QString>

namespace slidevane {

class ProgressBar;

// What the save job reads and sets on the window it runs for; the window's pointer shows busy
// while the job runs.
class SaveJobWindow : public MousePointer {
  public:
    // The listed files; positions count from 1.
    virtual int fileCount() const = 0;
    virtual QString fileAt(int position) const = 0;
    // The output folder as its box shows it, with its trailing separator.
    virtual QString outputFolderText() const = 0;
    // The chosen save option's text, empty when none is chosen.
    virtual QString saveOptionText() const = 0;
    // What the job's images are written as, their size included.
    virtual ImageFormat imageFormat() const = 0;
    virtual ProgressBar& progressBar() = 0;
    // True while a save job runs.
    virtual bool& IsSaving() = 0;

    // A job begins saving its files; then each file in turn; then the job ends, and the window
    // says so ("Done.") with what the job did.
    virtual void jobBegins() = 0;
    virtual void fileBegins(const QString& path) = 0;
    virtual void jobEnds(const JobCounts& counts) = 0;
};

}  // namespace slidevane
