#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/export_steps.h"
#include "export/image_facts.h"
#include "export/output_file.h"
#include "export/powerpoint.h"
#include "platform/file_helpers.h"
#include "platform/presentation_application.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QStringList>

namespace slidevane {

namespace {

// "slide 3", "slides 3 and 7", "slides 3, 4 and 7"; a long list ends in "and N more".
QString slideList(const QList<qint16>& slides) {
    constexpr qsizetype kNamed = 10;
    QStringList named;
    for (qsizetype i = 0; i < slides.size() && i < kNamed; ++i)
        named << QString::number(slides.at(i));
    QString tail;
    if (slides.size() > kNamed) {
        tail = QStringLiteral("%1 more").arg(slides.size() - kNamed);
    } else if (named.size() > 1) {
        tail = named.takeLast();
    }
    QString text = (slides.size() == 1 ? QStringLiteral("slide ") : QStringLiteral("slides ")) +
                   named.join(QStringLiteral(", "));
    if (!tail.isEmpty()) text += QStringLiteral(" and ") + tail;
    return text;
}

}  // namespace

void Powerpoint::keepSlideImages(Procedure& p, int line, const Deck& deck,
                                 const QStringList& waiting) {
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        const auto k = static_cast<qint16>(i + 1);
        const QString& from = waiting.at(i);
        if (from.isEmpty() || deck.failed.contains(k)) continue;
        p.run(line, [&] {
            const QString name = SlideFileName(outputFolder_(), deck.base, k, format_.extension());
            QFile file(from);
            if (!file.open(QIODevice::ReadOnly)) throw Failure(fail::FileNotFound);
            checkCollisions(deck.path, {name});
            const QByteArray bytes = file.readAll();
            try {
                OutputFile::Write(name, bytes);
            } catch (...) {
                throw writeFailure();
            }
            recordWritten(name, deck.path);
            QBuffer encoded;
            encoded.setData(bytes);
            recordImage(
                ImageFactsOfBytes(name, k, bytes, QImageReader(&encoded).size(), choices_.facts));
            ++slideImagesWritten_;
        });
        if (jobEnded_) p.quiet();
        DeleteFileQuietly(services_.fs, services_.events, from);
    }
}

void Powerpoint::SaveAllSlidesAsOneImage(const QString& path) {
    Procedure p(services_.prompts, tags::Powerpoint_SaveAllSlidesAsOneImage);
    ExportSession s;
    record_ =
        DeckRecord{.path = path, .slideCount = -1, .images = {}, .slides = {}, .hiddenSkipped = {}};
    BeginExport(p, services_.engine, path, s);
    Deck deck{path, s.base, true};
    // The output folder is read when the name is built, as for every other file.
    const auto joined = [&] { return outputFolder_() + s.base + format_.extension(); };
    const EndLines end{
        .close = 144, .quit = 146, .releaseApplication = 148, .releasePresentation = 150};

    // The slide images wait in the program's private folder, not among the user's files.
    QStringList names;
    // Names too long to write get their one report here; nothing is exported or joined then;
    // nor when the joined image would replace one of another presentation of this job.
    const bool namesFit = !s.presentation || p.run(124, [&] {
        qint32 slides = 0;
        // A count that fails is reported by the steps below.
        SkipSilently([&] { slides = s.presentation->slideCount(); });
        CheckImageNameLength(outputFolder_(), s.base, slides, FileNameFromPath(path),
                             format_.extension());
        checkCollisions(path, {joined()});
    });
    if (!namesFit) {
        EndExport(p, s, end);
        return;
    }
    const auto count = p.value<qint32>(124, [&] { return Require(s.presentation).slideCount(); });
    if (count) record_.slideCount = *count;
    if (count) p.run(124, [&] { readSlides(Require(s.presentation), *count); });
    if (count) p.run(124, [&] { names.resize(*count); });
    // A failed count runs no pass: there is no slide to export.
    if (const auto slides =
            p.value<qint32>(126, [&] { return Require(s.presentation).slideCount(); })) {
        for (qint32 n = 1; n <= *slides && !deck.lost && !jobEnded_; ++n) {
            // The slide counter is 16-bit.
            if (n > 32767 && !p.run(126, [] { throw Failure(fail::Overflow); })) break;
            const auto k = static_cast<qint16>(n);
            // Left out of the joined image before the office draws it.
            if (skipped(k)) {
                record_.hiddenSkipped.append(k);
                continue;
            }
            exportSlide(p, deck, s.presentation.get(), k, [&] { return waitingSlide(k); }, false,
                        {.copy = 128, .save = 130, .load = 132, .write = 134, .remove = 138});
            p.run(140, [&] {
                if (k > names.size()) throw Failure(fail::SubscriptOutOfRange);
                names[k - 1] = waitingSlide(k);
            });
        }
    }
    EndExport(p, s, end);

    // A presentation without slides has nothing to join; it is passed over without a report;
    // nor is there anything to join when its count failed (reported above).
    if (!count || *count == 0 || names.isEmpty()) return;
    // Nor when every slide is hidden and the job skips them.
    if (record_.hiddenSkipped.size() == *count) return;
    const bool topToBottom = p.test(152, [&] { return imageLayout_ == 1; });
    const int line = topToBottom ? 154 : 156;
    // A joined image is made of real slide images only: one that is missing would leave a gap
    // or repeat its neighbour.
    bool complete = !deck.lost && !jobEnded_ && deck.failed.isEmpty();
    QStringList joinedNames;
    for (qsizetype i = 0; complete && i < names.size(); ++i) {
        if (skipped(static_cast<qint16>(i + 1))) continue;
        complete = !names.at(i).isEmpty();
        joinedNames << names.at(i);
    }
    if (!complete) {
        if (!deck.lost && !jobEnded_) {
            p.run(line, [&] {
                throw Failure(
                    fail::InvalidProcedureCall,
                    QStringLiteral("No joined image of \"%1\" was written: %2 could not "
                                   "be saved. The other slide images are kept.")
                        .arg(DisplayPath(FileNameFromPath(path)), slideList(deck.failed)));
            });
        }
        keepSlideImages(p, line, deck, names);
        return;
    }
    bool written = false;
    p.run(line, [&] { written = CombineImages(joined(), topToBottom, joinedNames); });
    if (written) {
        recordWritten(joined(), path);
        // Written row by row: read back once for its record.
        recordImage(ImageFactsOfFile(joined(), 0, choices_.facts));
    } else {
        if (FolderExists(services_.fs, outputFolder_()) != true) {
            endJob(QStringLiteral("the output folder is gone"));
            p.quiet();
        }
        keepSlideImages(p, line, deck, names);
    }
}

}  // namespace slidevane
