#include "common/bitmap_file.h"
#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "common/prompts.h"
#include "export/export_steps.h"
#include "export/jpeg_writer.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/clipboard.h"
#include "platform/file_helpers.h"
#include "platform/presentation_application.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace slidevane {

namespace {

[[noreturn]] void raiseForFile(const QString& fileName, int fallback) {
    const QFileInfo info(fileName);
    if (!QFileInfo(info.absolutePath()).isDir()) throw Failure(fail::PathNotFound);
    if (fallback == fail::FileNotFound && !info.exists()) throw Failure(fail::FileNotFound);
    if (info.exists() && !info.isWritable()) throw Failure(fail::PermissionDenied);
    throw Failure(fallback);
}

}  // namespace

QString BaseNameOf(const QString& path) {
    const QString fileName = FileNameFromPath(path);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.left(dot);
}

QString SlideFileName(const QString& folder, const QString& base, int number,
                      const QString& extension) {
    return folder + base + QStringLiteral("_Slide") + QString::number(number) + extension;
}

void SavePicture(const QImage& picture, const QString& fileName) {
    if (picture.isNull()) throw Failure(fail::ObjectNotSet);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raiseForFile(fileName, fail::PathFileAccessError);
    // Slides are opaque; a 24-bit bitmap carries them without loss.
    const QByteArray bitmap = EncodeBitmap(picture.convertToFormat(QImage::Format_RGB32));
    if (file.write(bitmap) != bitmap.size() || !file.flush())
        throw Failure(fail::PathFileAccessError);
}

QImage LoadPicture(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) raiseForFile(fileName, fail::FileNotFound);
    QImage picture = ReadPictureFile(fileName);
    if (picture.isNull()) throw Failure(fail::InvalidPicture);
    return picture;
}

Powerpoint::Powerpoint(ExportServices services, std::function<QString()> outputFolder,
                       PictureBox& creator, PictureBox& canvas, const qint16& imageLayout)
    : services_(services),
      outputFolder_(std::move(outputFolder)),
      creator_(creator),
      canvas_(canvas),
      imageLayout_(imageLayout) {}

std::optional<QImage> Powerpoint::ClipboardPicture(qint32& format) {
    std::optional<QImage> picture;
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (skipSilently([&] { picture = services_.clipboard.image(format); })) break;
    }
    return picture;
}

void beginExport(Procedure& p, PresentationEngine& engine, const QString& path, ExportSession& s) {
    QStringList pieces, parts;
    QString fileName;
    p.run(100, [&] { pieces = path.split(QLatin1Char('/')); });
    p.run(102, [&] { fileName = pieces.last(); });
    p.run(104, [&] { parts = fileName.split(QLatin1Char('.')); });
    p.run(106, [&] { s.base.clear(); });
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        p.run(110, [&] { s.base += parts.at(i) + QLatin1Char('.'); });
    if (p.test(114, [&] { return !s.base.isEmpty(); })) p.run(116, [&] { s.base.chop(1); });
    p.run(118, [&] { s.app = engine.createInstance(); });
    p.run(120, [&] { require(s.app).setVisible(true); });
    p.run(122, [&] { s.presentation = require(s.app).open(path, false, false, true); });
}

void CheckImageNameLength(const QString& folder, const QString& base, qint32 lastSlide,
                          const QString& fileName) {
    const QString longest =
        FileNameFromPath(SlideFileName(folder, base, std::max(lastSlide, 1), ".jpg"));
    const qsizetype bytes = QFile::encodeName(longest).size();
    // The folder's own limit where it can be asked, else the usual one.
    long most =
        ::pathconf(QFile::encodeName(folder.isEmpty() ? "." : folder).constData(), _PC_NAME_MAX);
    if (most <= 0) most = 255;
    if (bytes > most) {
        throw Failure(fail::BadFileName,
                      QStringLiteral("The image names for \"%1\" would be %2 bytes long; the "
                                     "output folder allows at most %3. Rename the presentation.")
                          .arg(fileName)
                          .arg(bytes)
                          .arg(most));
    }
}

void endExport(Procedure& p, ExportSession& s, const EndLines& lines) {
    p.run(lines.close, [&] { require(s.presentation).close(); });
    p.run(lines.quit, [&] { require(s.app).quit(); });
    p.run(lines.releaseApplication, [&] { s.app.reset(); });
    p.run(lines.releasePresentation, [&] { s.presentation.reset(); });
}

void Powerpoint::exportSlide(Procedure& p, Presentation* presentation, qint16 k,
                             const QString& base, const SlideLines& lines) {
    const auto bitmap = [&] { return SlideFileName(outputFolder_(), base, k, ".bmp"); };
    // A slide that could not be copied leaves only older pictures at hand (on the clipboard or
    // in Creator); nothing is written for it rather than an image of another slide.
    if (p.run(lines.copy, [&] {
            if (!presentation) throw Failure(fail::ObjectNotSet);
            presentation->copySlide(k);
        })) {
        bool saved = p.run(lines.save, [&] {
            qint32 format = 0;
            const std::optional<QImage> picture = ClipboardPicture(format);
            if (!picture) throw Failure(fail::ObjectNotSet);
            SavePicture(*picture, bitmap());
        });
        const bool loaded = p.run(lines.load, [&] {
            if (!saved) throw Failure(fail::FileNotFound);
            creator_.setPicture(LoadPicture(bitmap()));
        });
        if (loaded && p.run(lines.write, [&] {
                SavePictureAsJpg(creator_.image(), SlideFileName(outputFolder_(), base, k, ".jpg"),
                                 kJpegQuality);
            }))
            ++slideImagesWritten_;
    }
    p.run(lines.remove, [&] { DeleteFileQuietly(services_.fs, services_.events, bitmap()); });
}

void Powerpoint::SaveEachSlideAsImage(const QString& path) {
    Procedure p(services_.prompts, tags::Powerpoint_SaveEachSlideAsImage);
    ExportSession s;
    beginExport(p, services_.engine, path, s);
    // A failed count runs no pass: there is no slide to export; nor do names too long to write.
    if (const auto count = p.value<qint32>(124, [&] {
            const qint32 slides = require(s.presentation).slideCount();
            CheckImageNameLength(outputFolder_(), s.base, slides, FileNameFromPath(path));
            return slides;
        })) {
        for (qint32 k = 1; k <= *count; ++k) {
            // The slide counter is 16-bit.
            if (k > 32767 && !p.run(138, [] { throw Failure(fail::Overflow); })) break;
            exportSlide(p, s.presentation.get(), static_cast<qint16>(k), s.base,
                        {.copy = 126, .save = 128, .load = 130, .write = 132, .remove = 136});
        }
    }
    endExport(p, s,
              {.close = 140, .quit = 142, .releaseApplication = 144, .releasePresentation = 146});
}

void Powerpoint::SaveXSlideAsImage(const QString& path, qint16 slideNumber) {
    Procedure p(services_.prompts, tags::Powerpoint_SaveXSlideAsImage);
    ExportSession s;
    beginExport(p, services_.engine, path, s);
    // Names too long to write get their one report here instead of one per step.
    const bool namesFit = !s.presentation || p.run(124, [&] {
        CheckImageNameLength(outputFolder_(), s.base, slideNumber, FileNameFromPath(path));
    });
    if (namesFit &&
        p.test(124, [&] { return require(s.presentation).slideCount() >= slideNumber; }))
        exportSlide(p, s.presentation.get(), slideNumber, s.base,
                    {.copy = 126, .save = 128, .load = 130, .write = 132, .remove = 136});
    endExport(p, s,
              {.close = 138, .quit = 140, .releaseApplication = 142, .releasePresentation = 144});
}

}  // namespace slidevane
