#pragma once

#include "platform/slide_size.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace slidevane {

// The presentation application as the exports use it. Every operation throws Failure with a
// description when it fails.

// A font family a presentation asks for, and what the application draws its text with.
struct FontUse {
    enum class Kind {
        Exact,             // the family itself is installed
        MetricCompatible,  // a twin with the same widths (Carlito for Calibri)
        Replaced,          // a chosen stand-in of other widths (the replacement table)
        Fallback,          // whatever the system found: the text may look quite different
    };
    QString family;     // as the presentation names it
    QString drawnWith;  // the installed family drawn in its place
    Kind kind = Kind::Exact;
    bool operator==(const FontUse&) const = default;
};

// What a slide says, as the application reads it.
struct SlideText {
    QString title;  // the text of its title placeholder; empty when it has none
    QString text;   // the text of its other shapes, in their order, one shape a line
    QString notes;  // the speaker notes
    // The font families of its text and its master's, bullets included, in the order met.
    QList<FontUse> fonts = {};
};

// One open presentation.
class Presentation {
  public:
    virtual ~Presentation() = default;
    // The number of slides, hidden ones included.
    virtual qint32 slideCount() = 0;
    // Puts the slide's picture, as a slide show shows it, on the clipboard, at the engine's
    // size (PresentationEngine::setSlideSize). Fails for a number outside 1 to the count.
    virtual void copySlide(qint16 number) = 0;
    // Whether a slide show passes the slide over. Fails for a number outside 1 to the count.
    virtual bool isHidden(qint16 /*number*/) { return false; }
    // The slide's text; empty unless the engine was asked for it (PresentationEngine::
    // setSlideText) before the presentation was opened. Fails for a number outside 1 to the
    // count.
    virtual SlideText slideText(qint16 /*number*/) { return {}; }
    // Closes it without saving.
    virtual void close() = 0;
    // Whether calls can still reach the presentation: false once it was closed or its
    // application ended under it. Never fails.
    virtual bool isOpen() { return true; }
};

// One application instance.
class PresentationApplication {
  public:
    virtual ~PresentationApplication() = default;
    virtual QString name() = 0;  // "Microsoft PowerPoint" for a genuine instance
    virtual void setVisible(bool visible) = 0;
    // Opens the presentation at `path`; read-only, untitled and with a window as the flags say.
    virtual std::unique_ptr<Presentation> open(const QString& path, bool readOnly, bool untitled,
                                               bool withWindow) = 0;
    virtual void quit() = 0;
};

// Where instances come from.
class PresentationEngine {
  public:
    virtual ~PresentationEngine() = default;
    // A new instance; fails with a description when the application cannot be found or started.
    virtual std::unique_ptr<PresentationApplication> createInstance() = 0;
    // The instance the user already runs; fails when none runs.
    virtual std::unique_ptr<PresentationApplication> attachRunning() = 0;

    // How big slide pictures are from now on, drawn at that size (never another drawing
    // scaled). Nothing to do where pictures have one size.
    virtual void setSlideSize(const SlideSize& /*size*/) {}

    // Presentations opened from now on come with the text of their slides (Presentation::
    // slideText). Off by default: reading it costs the application time no picture needs.
    virtual void setSlideText(bool /*wanted*/) {}
    // Hidden slides will not be copied from now on: an engine that draws ahead leaves them out.
    virtual void setHiddenSkipped(bool /*skipped*/) {}

    // Starts the application in the background and keeps it ready until the engine goes, so
    // that the first instance comes at once. Nothing to do where nothing has to start.
    virtual void prepare() {}

    // The presentations the caller will open next, in this order, and the slide it will copy
    // from each (from 1; 0: every slide, in order). A hint that changes nothing the caller sees:
    // an engine may load and draw them ahead.
    virtual void expect(const QStringList& /*paths*/, qint16 /*slide*/) {}

    // Kills every office process of the engine now, from any thread, and removes its temporary
    // folder; the engine is unusable afterwards. For a program that must end at once while its
    // own thread waits for the application.
    virtual void abandon() {}

    // Tells `done` whether an instance can be created; the probe instance is released at once,
    // never told to quit. Here at once; an engine that is starting in the background answers on
    // the caller's thread once the start has ended, and returns at once.
    virtual void probe(const std::function<void(bool created)>& done) {
        bool created = false;
        try {
            created = createInstance() != nullptr;
        } catch (...) {
            // A probe: any failure means no instance.
        }
        done(created);
    }
};

inline const QString kGenuineName = QStringLiteral("Microsoft PowerPoint");

}  // namespace slidevane
