#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/export_steps.h"
#include "export/powerpoint.h"
#include "platform/presentation_application.h"

#include <QStringList>

namespace slidevane {

void Powerpoint::SaveAllSlidesAsOneImage(const QString& path) {
    Procedure p(services_.prompts, tags::Powerpoint_SaveAllSlidesAsOneImage);
    ExportSession s;
    beginExport(p, services_.engine, path, s);

    QStringList names;
    // Names too long to write get their one report here; nothing is exported or joined then.
    const bool namesFit = !s.presentation || p.run(124, [&] {
        qint32 slides = 0;
        // A count that fails is reported by the steps below.
        skipSilently([&] { slides = s.presentation->slideCount(); });
        CheckImageNameLength(outputFolder_(), s.base, slides, FileNameFromPath(path));
    });
    if (!namesFit) {
        endExport(
            p, s,
            {.close = 144, .quit = 146, .releaseApplication = 148, .releasePresentation = 150});
        return;
    }
    const auto count = p.value<qint32>(124, [&] { return require(s.presentation).slideCount(); });
    if (count) p.run(124, [&] { names.resize(*count); });
    // A failed count runs no pass: there is no slide to export.
    if (const auto slides =
            p.value<qint32>(126, [&] { return require(s.presentation).slideCount(); })) {
        for (qint32 n = 1; n <= *slides; ++n) {
            // The slide counter is 16-bit.
            if (n > 32767 && !p.run(126, [] { throw Failure(fail::Overflow); })) break;
            const auto k = static_cast<qint16>(n);
            exportSlide(p, s.presentation.get(), k, s.base,
                        {.copy = 128, .save = 130, .load = 132, .write = 134, .remove = 138});
            p.run(140, [&] {
                if (k > names.size()) throw Failure(fail::SubscriptOutOfRange);
                names[k - 1] = SlideFileName(outputFolder_(), s.base, k, QStringLiteral(".jpg"));
            });
        }
    }
    endExport(p, s,
              {.close = 144, .quit = 146, .releaseApplication = 148, .releasePresentation = 150});

    // A presentation without slides has nothing to join; it is passed over without a report.
    if (count && *count == 0) return;
    // The output folder is read when the name is built, as for every other file.
    const auto joined = [&] { return outputFolder_() + s.base + QStringLiteral(".jpg"); };
    if (p.test(152, [&] { return imageLayout_ == 1; }))
        p.run(154, [&] { CombineImages(joined(), -1, names); });
    else
        p.run(156, [&] { CombineImages(joined(), 0, names); });
}

}  // namespace slidevane
