#pragma once

#include "common/failure.h"
#include "export/deck_record.h"
#include "export/image_format.h"
#include "export/slide_choices.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <QByteArray>
#include <QList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace slidevane {

class Clipboard;
class EventLoop;
class FileSystem;
class PictureBox;
class Presentation;
class PresentationEngine;
class PrivateFolder;
class Procedure;
struct Outcome;
struct SlideLines;
class Prompts;
class WorkerPool;

// What the exports need from the rest of the program.
struct ExportServices {
    PresentationEngine& engine;
    Clipboard& clipboard;
    Prompts& prompts;
    FileSystem& fs;
    EventLoop& events;
    // The program's private folder, where slide images wait for their join; empty: the
    // exports make one of their own in the temporary folder when they first need it.
    QString scratchFolder = {};
    // Where slides are converted and encoded while the next ones are drawn; none: the exports
    // start their own, one thread per core (up to four), when they first need it.
    WorkerPool* workers = nullptr;
};

// Slide image names: folder + base + "_Slide" + number + extension.
QString SlideFileName(const QString& folder, const QString& base, int number,
                      const QString& extension);

// The presentation exports: each call drives its own presentation application instance for one
// file and writes images, in the job's ImageFormat, into the output folder.
class Powerpoint {
  public:
    // `outputFolder` gives the output folder text at the moment a name is built; `creator` is the
    // hidden picture box slide pictures pass through; `canvas` is where joined images are drawn;
    // `imageLayout` is read by the joined-image export (1 = top to bottom).
    Powerpoint(ExportServices services, std::function<QString()> outputFolder, PictureBox& creator,
               PictureBox& canvas, const qint16& imageLayout);
    ~Powerpoint();
    Powerpoint(const Powerpoint&) = delete;
    Powerpoint& operator=(const Powerpoint&) = delete;

    // A new job begins, writing its images as `format`, its hidden slides and records as
    // `choices` say: what the exports wrote before is no longer this job's (see
    // checkCollisions), and an output folder that went away before is looked at anew.
    void beginJob(const ImageFormat& format, SlideChoices choices = {});
    const ImageFormat& imageFormat() const { return format_; }
    // The output folder went away during the job; its one report is made, and nothing more can
    // be saved until the next job.
    bool jobEnded() const { return jobEnded_; }
    // Why the job ended, for the files it never came to: "the output folder is gone".
    const QString& jobEndCause() const { return jobEndCause_; }

    void SaveEachSlideAsImage(const QString& path);
    void SaveXSlideAsImage(const QString& path, qint16 slideNumber);
    void SaveAllSlidesAsOneImage(const QString& path);
    // Returns whether the joined image was written.
    bool CombineImages(const QString& outFile, bool topToBottom, const QStringList& names);

    // The picture on the clipboard, tried up to 1000 times without a pause; none when every
    // attempt failed.
    std::optional<QImage> ClipboardPicture(qint32& format);

    // Images written so far: slide images (those of joined exports included), and joined
    // images.
    int slideImagesWritten() const { return slideImagesWritten_; }
    int joinedImagesWritten() const { return joinedImagesWritten_; }
    // Presentations of this job that saved nothing because their images would have replaced
    // another's of the same name.
    int collisions() const { return collisions_; }
    // What the last export call made of its presentation; read between calls.
    const DeckRecord& lastDeck() const { return record_; }
    // Counts `names`, images an earlier run saved for `path` that this job leaves as they are,
    // as this job's images of `path`, so that a later presentation of the same image names is
    // reported rather than written over them. False, counting none, when one of them was written
    // or kept for another presentation of this job: `path` must then be saved and reported.
    bool keepImages(const QString& path, const QStringList& names);

    bool IsPowerPointRunning();
    // True when the job is to be abandoned.
    bool PowerPointOpenWarning();

  private:
    // How one export call stands.
    struct Deck {
        QString path;
        QString base;
        bool joined = false;
        // Its application ended or it was closed under the job: said once, nothing more of it
        // is tried or reported.
        bool lost = false;
        QList<qint16> failed = {};  // slides that gave no image, in slide order

        void fail(qint16 k);
    };

    // One slide's way out: copy, the clipboard's picture into Creator, Creator's picture to the
    // image file `target` gives (an output image when `output`, else a private one). The file is
    // encoded and written by the workers; its statement stays pending in `p` until settled, at
    // most one slide a worker and one more at a time.
    void exportSlide(Procedure& p, Deck& deck, Presentation* presentation, qint16 k,
                     const std::function<QString()>& target, bool output, const SlideLines& lines);
    // The write statement's start: the file is made now (so that a folder gone or a name in the
    // way is said at once), its picture handed to the workers; the outcome takes its name.
    Outcome writeSlide(Procedure& p, Deck& deck, qint16 k, const QString& name, bool output,
                       const QImage& picture);
    WorkerPool& workers();
    // The failure being handled, which a presentation that can no longer be used turns into
    // the one report of its deck. Call inside a catch block.
    Failure presentationFailure(Deck& deck, Presentation* presentation);
    // The same for a slide that could not be drawn: when the temporary folder the drawings go
    // to is full or cannot be written (`k`'s drawing would need about as much room as the last
    // one), the job ends with one report naming it.
    Failure drawingFailure(Deck& deck, Presentation* presentation, qint16 k);
    // The folder the office's drawings and a joined deck's slide images go to: the program's
    // private folder, else the temporary folder.
    QString drawingFolder() const;
    // When no file of `room` bytes can be made in drawingFolder(), the failure that ends the
    // job, beginning with `what`; none when one can.
    std::optional<Failure> temporaryFolderFailure(const QString& what, qint64 room = 0);
    // The same for a failed write of an output image (or, not `output`, of a private one): when
    // the output folder is gone or the disk is full, the job ends.
    Failure writeFailure(bool output = true);
    // Failure 58 when an image of `names` was written earlier in this job for another
    // presentation: two decks of one base name would otherwise mix their slides unnoticed.
    void checkCollisions(const QString& path, const QStringList& names);
    void recordWritten(const QString& name, const QString& path);
    // A failure that every file after it would meet ends the job; `cause` says why.
    void endJob(const QString& cause);
    // An output image of the deck being exported is on disk: `slide` 0 for a joined image.
    void recordImage(ImageRecord image);
    // The deck's slides into its record, when the job wants them (SlideChoices); fails as the
    // presentation's calls fail.
    void readSlides(Presentation& presentation, qint32 count);
    // Whether slide k gets no image for being hidden (read by readSlides).
    bool skipped(qint16 k) const;
    // A private file for slide k of the deck being joined.
    QString waitingSlide(qint16 k);
    // The slide images of a joined deck that gets no joined image go to the output folder, as
    // the other save options would have written them; failures are reported at `line`.
    void keepSlideImages(Procedure& p, int line, const Deck& deck, const QStringList& waiting);

    ExportServices services_;
    std::function<QString()> outputFolder_;
    PictureBox& creator_;
    PictureBox& canvas_;
    const qint16& imageLayout_;
    // Set by beginJob, read by the job's thread; the workers get a copy with each picture.
    ImageFormat format_;
    SlideChoices choices_;
    int slideImagesWritten_ = 0;
    int joinedImagesWritten_ = 0;
    int collisions_ = 0;
    // The deck being exported, or the last one; begun by each export call.
    DeckRecord record_;
    // Every image written in this job (by its path's bytes) and the presentation it came from.
    std::map<QByteArray, QString> writtenBy_;
    bool jobEnded_ = false;
    // The job was ended by a write that failed: the writes begun after it, of later slides,
    // are dropped, so that no slide image follows a missing one.
    bool endedByWrite_ = false;
    QString jobEndCause_;
    std::unique_ptr<PrivateFolder> ownScratch_;
    std::unique_ptr<WorkerPool> ownWorkers_;
};

// Ends the program with a message when the presentation application cannot be created.
// `quit` is called to end the program.
void CheckPowerPointInstalled(PresentationEngine& engine, Prompts& prompts,
                              const std::function<void()>& quit);

inline constexpr int kClipboardAttempts = 1000;
// The room a slide's drawing takes in the temporary folder before any was drawn (a slide of
// 1920 x 1080 pixels at four bytes a pixel), and at least.
inline constexpr qint64 kDrawingRoom = qint64(1920) * 1080 * 4;
inline constexpr qint64 kLeastDrawingRoom = qint64(1) << 20;

}  // namespace slidevane
