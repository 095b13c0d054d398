#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "common/prompts.h"
#include "export/export_steps.h"
#include "export/folder_probe.h"
#include "export/image_facts.h"
#include "export/output_file.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "export/worker_pool.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/file_helpers.h"
#include "platform/presentation_application.h"
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>

#include <unistd.h>

namespace slidevane {

QString SlideFileName(const QString& folder, const QString& base, int number,
                      const QString& extension) {
    return folder + base + QStringLiteral("_Slide") + QString::number(number) + extension;
}

Powerpoint::Powerpoint(ExportServices services, std::function<QString()> outputFolder,
                       PictureBox& creator, PictureBox& canvas, const qint16& imageLayout)
    : services_(services),
      // However the folder was written (without its final separator, with "//" or "/."), the
      // images go inside it, never beside it with its name in front of theirs.
      outputFolder_([folder = std::move(outputFolder)] { return FolderPrefix(folder()); }),
      creator_(creator),
      canvas_(canvas),
      imageLayout_(imageLayout) {}

Powerpoint::~Powerpoint() = default;

WorkerPool& Powerpoint::workers() {
    if (services_.workers) return *services_.workers;
    if (!ownWorkers_) ownWorkers_ = std::make_unique<WorkerPool>();
    return *ownWorkers_;
}

void Powerpoint::Deck::fail(qint16 k) {
    // A write's failure is known after the copies of the slides behind it.
    failed.insert(std::lower_bound(failed.begin(), failed.end(), k), k);
}

void Powerpoint::beginJob(const ImageFormat& format, SlideChoices choices) {
    format_ = format;
    choices_ = choices;
    writtenBy_.clear();
    collisions_ = 0;
    jobEnded_ = false;
    endedByWrite_ = false;
    jobEndCause_.clear();
}

void Powerpoint::endJob(const QString& cause) {
    jobEnded_ = true;
    jobEndCause_ = cause;
}

std::optional<QImage> Powerpoint::ClipboardPicture(qint32& format) {
    std::optional<QImage> picture;
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (SkipSilently([&] { picture = services_.clipboard.image(format); })) break;
    }
    return picture;
}

void BeginExport(Procedure& p, PresentationEngine& engine, const QString& path, ExportSession& s) {
    QStringList pieces, parts;
    QString fileName;
    p.run(100, [&] { pieces = path.split(QLatin1Char('/')); });
    p.run(102, [&] { fileName = pieces.last(); });
    p.run(104, [&] { parts = fileName.split(QLatin1Char('.')); });
    p.run(106, [&] { s.base.clear(); });
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        p.run(110, [&] { s.base += parts.at(i) + QLatin1Char('.'); });
    if (p.test(114, [&] { return !s.base.isEmpty(); })) p.run(116, [&] { s.base.chop(1); });
    // A name without an extension of its own ("deckA", "-", ".hidden") is its own base: an
    // empty one would give every such file the same image names.
    if (p.test(112, [&] { return s.base.isEmpty(); })) p.run(112, [&] { s.base = fileName; });
    p.run(118, [&] { s.app = engine.createInstance(); });
    p.run(120, [&] { Require(s.app).setVisible(true); });
    p.run(122, [&] { s.presentation = Require(s.app).open(path, false, false, true); });
}

void CheckImageNameLength(const QString& folder, const QString& base, qint32 lastSlide,
                          const QString& fileName, const QString& extension) {
    const QString longest =
        FileNameFromPath(SlideFileName(folder, base, std::max(lastSlide, 1), extension));
    const qsizetype bytes = PathBytes(longest).size();
    // The folder's own limit where it can be asked, else the usual one.
    long most = ::pathconf(PathBytes(folder.isEmpty() ? "." : folder).constData(), _PC_NAME_MAX);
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

void EndExport(Procedure& p, ExportSession& s, const EndLines& lines) {
    // The deck's slide images are settled before anything of it ends.
    p.settle();
    p.run(lines.close, [&] { Require(s.presentation).close(); });
    p.run(lines.quit, [&] { Require(s.app).quit(); });
    p.run(lines.releaseApplication, [&] { s.app.reset(); });
    p.run(lines.releasePresentation, [&] { s.presentation.reset(); });
}

Failure Powerpoint::presentationFailure(Deck& deck, Presentation* presentation) {
    const Failure failure = CurrentFailure();
    if (!presentation || presentation->isOpen()) return failure;
    deck.lost = true;
    const QString name = DisplayPath(FileNameFromPath(deck.path));
    const QString rest = deck.joined
                             ? QStringLiteral(
                                   "No joined image of \"%1\" was written; its slide images saved "
                                   "before are kept.")
                                   .arg(name)
                             : QStringLiteral("The rest of \"%1\" was not saved.").arg(name);
    return Failure(failure.number(), failure.description() + QLatin1Char(' ') + rest);
}

QString Powerpoint::drawingFolder() const {
    if (!services_.scratchFolder.isEmpty()) return services_.scratchFolder;
    if (ownScratch_ && ownScratch_->isValid()) return ownScratch_->path();
    return PrivateFolder::TemporaryRoot();
}

std::optional<Failure> Powerpoint::temporaryFolderFailure(const QString& what, qint64 room) {
    const QString folder = drawingFolder();
    const int error = FolderWriteError(folder, room);
    if (error == 0) return std::nullopt;
    const QString shown = DisplayPath(folder);
    if (error == ENOSPC || error == EDQUOT) {
        endJob(QStringLiteral("the temporary folder \"%1\" has no space left").arg(shown));
        return Failure(fail::DiskFull,
                       QStringLiteral("%1: the temporary folder \"%2\" has no space left. "
                                      "Nothing more is saved. %3")
                           .arg(what, shown, PrivateFolder::TemporaryRootAdvice(true)));
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    endJob(QStringLiteral("the temporary folder \"%1\" cannot be written (%2)").arg(shown, reason));
    const int number = error == ENOENT || error == ENOTDIR ? fail::PathNotFound
                       : error == EACCES || error == EPERM || error == EROFS
                           ? fail::PermissionDenied
                           : fail::PathFileAccessError;
    return Failure(number,
                   QStringLiteral("%1: the temporary folder \"%2\" cannot be written "
                                  "(%3). Nothing more is saved. %4")
                       .arg(what, shown, reason, PrivateFolder::TemporaryRootAdvice(false)));
}

Failure Powerpoint::drawingFailure(Deck& deck, Presentation* presentation, qint16 k) {
    const Failure failure = presentationFailure(deck, presentation);
    if (deck.lost) return failure;
    // The office draws each slide into a file of the temporary folder: when that folder is
    // full or cannot be written, every slide after this one fails the same way.
    const QImage& last = creator_.picture();
    const qint64 room = std::max<qint64>(
        last.isNull() ? kDrawingRoom : qint64(last.width()) * last.height() * 4, kLeastDrawingRoom);
    if (auto folderFailure =
            temporaryFolderFailure(QStringLiteral("Cannot draw slide %1").arg(k), room))
        return *folderFailure;
    return failure;
}

Failure Powerpoint::writeFailure(bool output) {
    const Failure failure = CurrentFailure();
    // A full disk fails every image after this one the same way.
    if (failure.number() == fail::DiskFull) {
        if (output) {
            endJob(QStringLiteral("the output folder has no space left"));
            return Failure(fail::DiskFull,
                           failure.description() + QStringLiteral(" Nothing more is saved."));
        }
        endJob(QStringLiteral("the temporary folder \"%1\" has no space left")
                   .arg(DisplayPath(PrivateFolder::TemporaryRoot())));
        return Failure(fail::DiskFull,
                       QStringLiteral("The temporary folder \"%1\" has no space left for the "
                                      "slide images of a joined image. Nothing more is saved. %2")
                           .arg(DisplayPath(PrivateFolder::TemporaryRoot()),
                                PrivateFolder::TemporaryRootAdvice(true)));
    }
    if (!output) {
        // Nothing of the user's is in the way of a private file: its folder is at fault.
        if (auto folderFailure = temporaryFolderFailure(
                QStringLiteral("Cannot keep the slide images of a joined image")))
            return *folderFailure;
        return failure;
    }
    const QString folder = outputFolder_();
    if (FolderExists(services_.fs, folder) == true) {
        // A folder that takes no file any more (its file system went read-only, say) fails
        // every image after this one the same way; a problem of this one name does not.
        const int error = FolderWriteError(folder);
        if (error == 0) return failure;
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        endJob(QStringLiteral("the output folder became unwritable (%1)").arg(reason));
        return Failure(failure.number(),
                       failure.description() +
                           QStringLiteral(" No image can be saved in the folder \"%1\" (%2). "
                                          "Nothing more is saved.")
                               .arg(DisplayPath(WithoutTrailingSeparators(folder)), reason));
    }
    endJob(QStringLiteral("the output folder is gone"));
    return Failure(fail::PathNotFound,
                   QStringLiteral("The output folder \"%1\" is gone; nothing more is saved.")
                       .arg(DisplayPath(WithoutTrailingSeparators(folder))));
}

void Powerpoint::checkCollisions(const QString& path, const QStringList& names) {
    if (writtenBy_.empty()) return;
    for (const QString& name : names) {
        const auto earlier = writtenBy_.find(PathBytes(name));
        // The same file listed twice writes the same images again.
        if (earlier == writtenBy_.end() || earlier->second == path) continue;
        ++collisions_;
        throw Failure(fail::FileAlreadyExists,
                      QStringLiteral("Nothing was saved for \"%1\": its images would replace "
                                     "those of \"%2\", saved earlier in this job.")
                          .arg(DisplayPath(path), DisplayPath(earlier->second)));
    }
}

bool Powerpoint::keepImages(const QString& path, const QStringList& names) {
    for (const QString& name : names) {
        const auto earlier = writtenBy_.find(PathBytes(name));
        if (earlier != writtenBy_.end() && earlier->second != path) return false;
    }
    for (const QString& name : names) recordWritten(name, path);
    return true;
}

void Powerpoint::recordWritten(const QString& name, const QString& path) {
    writtenBy_[PathBytes(name)] = path;
}

void Powerpoint::recordImage(ImageRecord image) {
    // Pending writes settle in slide order, and a joined image comes after its slides.
    record_.images.append(std::move(image));
}

void Powerpoint::readSlides(Presentation& presentation, qint32 count) {
    record_.slides.clear();
    record_.fonts.clear();
    if (!choices_.facts && !choices_.skipHidden && !choices_.fonts) return;
    for (qint32 n = 1; n <= count && n <= 32767; ++n) {
        const auto k = static_cast<qint16>(n);
        const bool hidden = presentation.isHidden(k);
        SlideText text = choices_.facts || choices_.fonts ? presentation.slideText(k) : SlideText{};
        // A slide that gets no image draws no font.
        if (choices_.fonts && !(hidden && choices_.skipHidden))
            for (const FontUse& font : text.fonts)
                if (!record_.fonts.contains(font)) record_.fonts.append(font);
        if (!choices_.facts) text = {};
        record_.slides.append(SlideRecord{k, hidden, std::move(text.title), std::move(text.text),
                                          std::move(text.notes)});
    }
}

bool Powerpoint::skipped(qint16 k) const {
    return choices_.skipHidden && k >= 1 && k <= record_.slides.size() &&
           record_.slides.at(k - 1).hidden;
}

QString Powerpoint::waitingSlide(qint16 k) {
    QString folder = services_.scratchFolder;
    if (folder.isEmpty()) {
        if (!ownScratch_)
            ownScratch_ = std::make_unique<PrivateFolder>(PrivateFolder::TemporaryRoot());
        folder = ownScratch_->path();
        if (folder.isEmpty()) {
            // Every slide after this one would fail the same way.
            endJob(QStringLiteral("no private folder can be made in the temporary folder \"%1\"")
                       .arg(DisplayPath(PrivateFolder::TemporaryRoot())));
            throw Failure(
                fail::PathNotFound,
                QStringLiteral("Cannot make a private folder in \"%1\": %2. Nothing "
                               "more is saved.")
                    .arg(DisplayPath(PrivateFolder::TemporaryRoot()), ownScratch_->errorString()));
        }
    }
    // In the job's format, so that a slide image kept when its join fails is one of the job's.
    return folder + QStringLiteral("/slide-%1").arg(k) + format_.extension();
}

Outcome Powerpoint::writeSlide(Procedure& p, Deck& deck, qint16 k, const QString& name, bool output,
                               const QImage& picture) {
    std::shared_ptr<OutputFile> file;
    try {
        file = std::make_shared<OutputFile>(name);
    } catch (...) {
        throw writeFailure(output);
    }
    auto bytes = std::make_shared<QByteArray>();
    auto facts = std::make_shared<ImageRecord>();
    // Slides are opaque: their colour alone goes on, as a 24-bit bitmap would carry it. The
    // ordered half keeps the files' data reaching the disk in slide order, so a disk that
    // fills up fills up at the same slide as one at a time would.
    auto done = std::make_shared<std::future<void>>(workers().post(
        [picture, bytes, format = format_] {
            *bytes = format.encode(picture.convertToFormat(QImage::Format_RGB32));
        },
        [file, bytes, facts, name, k, size = picture.size(), hash = choices_.facts] {
            file->write(*bytes);
            *facts = ImageFactsOfBytes(name, k, *bytes, size, hash);
            *bytes = QByteArray();
            file->finish();
        }));
    return Outcome{
        [done] { return done->wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        [this, &p, &deck, k, name, output, file, done, facts, endedBefore = jobEnded_] {
            done->wait();
            const bool endedSince = jobEnded_ && !endedBefore;
            // Writes settle in slide order: after a write that ended the job, what was still on
            // its way ends unseen, as if it had not begun.
            if (endedSince && endedByWrite_) {
                file->cancel();
                deck.fail(k);
                return;
            }
            try {
                done->get();
                file->commit();
            } catch (...) {
                file->cancel();
                deck.fail(k);
                // Ended by an earlier failure (a slide the office could not draw into a full
                // folder): this one most often fails for the same cause, which was said once.
                // A write that succeeded is kept, as its slide came before the failure.
                if (endedSince) return;
                const Failure failure = writeFailure(output);
                if (jobEnded_) endedByWrite_ = true;
                if (jobEnded_) p.quiet();
                throw failure;
            }
            if (output) {
                recordWritten(name, deck.path);
                recordImage(std::move(*facts));
                ++slideImagesWritten_;
            }
        }};
}

void Powerpoint::exportSlide(Procedure& p, Deck& deck, Presentation* presentation, qint16 k,
                             const std::function<QString()>& target, bool output,
                             const SlideLines& lines) {
    bool handedOver = false;
    // A slide that could not be copied leaves only older pictures at hand (on the clipboard or
    // in Creator); nothing is written for it rather than an image of another slide.
    if (p.run(lines.copy, [&] {
            if (!presentation) throw Failure::Following(fail::ObjectNotSet);
            try {
                presentation->copySlide(k);
            } catch (...) {
                throw drawingFailure(deck, presentation, k);
            }
        })) {
        std::optional<QImage> picture;
        const bool taken = p.run(lines.save, [&] {
            qint32 format = 0;
            picture = ClipboardPicture(format);
            if (!picture) throw Failure(fail::ObjectNotSet);
        });
        // Creator takes the slide as it came (and its size); the workers convert it.
        const bool loaded = p.run(lines.load, [&] {
            if (!taken) throw Failure::Following(fail::FileNotFound);
            creator_.setPicture(*picture);
        });
        picture.reset();
        handedOver = loaded && p.later(lines.write, [&] {
            const QString name = target();
            return writeSlide(p, deck, k, name, output, creator_.picture());
        });
    }
    // Once per slide the window's events get their turn.
    p.run(lines.remove, [&] { services_.events.yield(); });
    if (!handedOver) deck.fail(k);
    // One slide a worker and one more on its way: the pictures held stay few, whatever the
    // deck's length. Without workers yet nothing can be on its way.
    WorkerPool* pool = services_.workers ? services_.workers : ownWorkers_.get();
    p.settle(pool ? pool->size() : 0);
    if (deck.lost || jobEnded_) p.quiet();
}

void Powerpoint::SaveEachSlideAsImage(const QString& path) {
    Procedure p(services_.prompts, tags::Powerpoint_SaveEachSlideAsImage);
    ExportSession s;
    record_ =
        DeckRecord{.path = path, .slideCount = -1, .images = {}, .slides = {}, .hiddenSkipped = {}};
    BeginExport(p, services_.engine, path, s);
    Deck deck{path, s.base};
    // A failed count runs no pass: there is no slide to export; nor do names too long to write,
    // nor images that would replace those of another presentation of this job.
    if (const auto count = p.value<qint32>(124, [&] {
            const qint32 slides = Require(s.presentation).slideCount();
            record_.slideCount = slides;
            readSlides(*s.presentation, slides);
            CheckImageNameLength(outputFolder_(), s.base, slides, FileNameFromPath(path),
                                 format_.extension());
            QStringList names;
            for (qint32 k = 1; k <= slides; ++k)
                if (!skipped(static_cast<qint16>(k)))
                    names << SlideFileName(outputFolder_(), s.base, k, format_.extension());
            checkCollisions(path, names);
            return slides;
        })) {
        for (qint32 k = 1; k <= *count && !deck.lost && !jobEnded_; ++k) {
            // The slide counter is 16-bit.
            if (k > 32767 && !p.run(138, [] { throw Failure(fail::Overflow); })) break;
            const auto n = static_cast<qint16>(k);
            // Passed over before the office draws it; the others keep the deck's numbers.
            if (skipped(n)) {
                record_.hiddenSkipped.append(n);
                continue;
            }
            exportSlide(
                p, deck, s.presentation.get(), n,
                [&] { return SlideFileName(outputFolder_(), s.base, n, format_.extension()); },
                true, {.copy = 126, .save = 128, .load = 130, .write = 132, .remove = 136});
        }
    }
    EndExport(p, s,
              {.close = 140, .quit = 142, .releaseApplication = 144, .releasePresentation = 146});
}

void Powerpoint::SaveXSlideAsImage(const QString& path, qint16 slideNumber) {
    Procedure p(services_.prompts, tags::Powerpoint_SaveXSlideAsImage);
    ExportSession s;
    record_ =
        DeckRecord{.path = path, .slideCount = -1, .images = {}, .slides = {}, .hiddenSkipped = {}};
    BeginExport(p, services_.engine, path, s);
    Deck deck{path, s.base};
    const auto name = [&] {
        return SlideFileName(outputFolder_(), s.base, slideNumber, format_.extension());
    };
    // A slide beyond the count writes and says nothing, so it is asked first; names too long to
    // write get their one report before any step would fail on them. A hidden slide the job
    // skips writes nothing either; the record tells the job.
    const bool within = p.test(124, [&] {
        record_.slideCount = Require(s.presentation).slideCount();
        readSlides(*s.presentation, record_.slideCount);
        return record_.slideCount >= slideNumber;
    });
    if (within && skipped(slideNumber)) {
        record_.hiddenSkipped.append(slideNumber);
    } else if (within &&
               (!s.presentation || p.run(124,
                                         [&] {
                                             CheckImageNameLength(
                                                 outputFolder_(), s.base, slideNumber,
                                                 FileNameFromPath(path), format_.extension());
                                         })) &&
               p.run(124, [&] { checkCollisions(path, {name()}); })) {
        exportSlide(p, deck, s.presentation.get(), slideNumber, name, true,
                    {.copy = 126, .save = 128, .load = 130, .write = 132, .remove = 136});
    }
    EndExport(p, s,
              {.close = 138, .quit = 140, .releaseApplication = 142, .releasePresentation = 144});
}

}  // namespace slidevane
