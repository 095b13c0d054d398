#pragma once

#include "common/failure.h"

#include <QString>

#include <memory>

namespace slidevane {

class Presentation;
class PresentationApplication;
class PresentationEngine;
class Procedure;

// What one export call holds: the base name, its own instance and the open presentation.
struct ExportSession {
    QString base;
    std::unique_ptr<PresentationApplication> app;
    std::unique_ptr<Presentation> presentation;
};

// How every export opens its file, in statements 100 to 122: the base name, an instance of its
// own made visible, and the presentation opened.
void BeginExport(Procedure& p, PresentationEngine& engine, const QString& path, ExportSession& s);

// Failure 52 when the longest image name of a file, base + "_Slide" + `lastSlide` + `extension`
// (the job's format's), is longer than the file system of `folder` allows in one name. Checked
// once per file, so that such a file gets one report that says why instead of failures per
// slide.
void CheckImageNameLength(const QString& folder, const QString& base, qint32 lastSlide,
                          const QString& fileName, const QString& extension);

// The line numbers of an export's closing statements.
struct EndLines {
    int close;
    int quit;
    int releaseApplication;
    int releasePresentation;
};

// Close, quit and release.
void EndExport(Procedure& p, ExportSession& s, const EndLines& lines);

// The line numbers of one slide's way out.
struct SlideLines {
    int copy;
    int save;
    int load;
    int write;
    int remove;
};

// The object, or Failure 91 when it is not set: a statement before failed to set it, so the
// failure follows from that one.
template <class T>
T& Require(const std::unique_ptr<T>& object) {
    if (!object) throw Failure::Following(fail::ObjectNotSet);
    return *object;
}

}  // namespace slidevane
