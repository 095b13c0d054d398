#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace slidevane {

class Clipboard;
class EventLoop;
class FileSystem;
class PictureBox;
class Presentation;
class PresentationEngine;
class Procedure;
struct SlideLines;
class Prompts;

// What the exports need from the rest of the program.
struct ExportServices {
    PresentationEngine& engine;
    Clipboard& clipboard;
    Prompts& prompts;
    FileSystem& fs;
    EventLoop& events;
};

// The file name's base: everything before its last ".", empty for a name without one.
QString BaseNameOf(const QString& path);

// Slide image names: folder + base + "_Slide" + number + extension.
QString SlideFileName(const QString& folder, const QString& base, int number,
                      const QString& extension);

// Saves a picture as a temporary bitmap file; throws Failure when it cannot be written.
void SavePicture(const QImage& picture, const QString& fileName);
// Loads a picture file; throws Failure when it cannot be read.
QImage LoadPicture(const QString& fileName);

// The presentation exports: each call drives its own presentation application instance for one
// file and writes JPEG images into the output folder.
class Powerpoint {
  public:
    // `outputFolder` gives the output folder text at the moment a name is built; `creator` is the
    // hidden picture box slide pictures pass through; `canvas` is where joined images are drawn;
    // `imageLayout` is read by the joined-image export (1 = top to bottom).
    Powerpoint(ExportServices services, std::function<QString()> outputFolder, PictureBox& creator,
               PictureBox& canvas, const qint16& imageLayout);

    void SaveEachSlideAsImage(const QString& path);
    void SaveXSlideAsImage(const QString& path, qint16 slideNumber);
    void SaveAllSlidesAsOneImage(const QString& path);
    void CombineImages(const QString& outFile, qint16 topToBottom, const QStringList& names);

    // The picture on the clipboard, tried up to 1000 times without a pause; none when every
    // attempt failed.
    std::optional<QImage> ClipboardPicture(qint32& format);

    // Images written so far: slide images (those of joined exports included), and joined
    // images.
    int slideImagesWritten() const { return slideImagesWritten_; }
    int joinedImagesWritten() const { return joinedImagesWritten_; }

    bool IsPowerPointRunning();
    // True when the job is to be abandoned.
    bool PowerPointOpenWarning();

  private:
    // One slide's way out: copy, clipboard picture to the temporary bitmap, the bitmap into
    // Creator, Creator's image to the JPEG, deletion of the bitmap.
    void exportSlide(Procedure& p, Presentation* presentation, qint16 k, const QString& base,
                     const SlideLines& lines);

    ExportServices services_;
    std::function<QString()> outputFolder_;
    PictureBox& creator_;
    PictureBox& canvas_;
    const qint16& imageLayout_;
    int slideImagesWritten_ = 0;
    int joinedImagesWritten_ = 0;
};

// Ends the program with a message when the presentation application cannot be created.
// `quit` is called to end the program.
void CheckPowerPointInstalled(PresentationEngine& engine, Prompts& prompts,
                              const std::function<void()>& quit);

inline constexpr int kClipboardAttempts = 1000;
inline constexpr quint8 kJpegQuality = 100;

}  // namespace slidevane
