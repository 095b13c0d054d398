#pragma once

#include "platform/presentation_application.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <atomic>
#include <deque>
#include <future>
#include <memory>

namespace slidevane {

class OfficeConnection;
class OfficePool;

// A presentation loaded in the office (read-only, hidden, never stored).
struct OfficeDocument {
    OfficeDocument() = default;
    // Removes the private copy, should the document go without being closed.
    ~OfficeDocument();
    OfficeDocument(const OfficeDocument&) = delete;
    OfficeDocument& operator=(const OfficeDocument&) = delete;

    std::shared_ptr<OfficeConnection> office;
    ::com::sun::star::uno::Reference<::com::sun::star::lang::XComponent> component;
    ::com::sun::star::uno::Reference<::com::sun::star::drawing::XDrawPages> pages;
    qint32 slideCount = 0;
    QString fileName;  // the user's file, as messages show it
    // What the office opened instead of a file it cannot reach as it is: a read-only copy in
    // the office's own folder, removed when the document closes. Empty: the file itself.
    QByteArray privateCopy;
    bool open = false;
    // The next slides, in order, drawn on helper threads while the program handles the
    // current one.
    struct Ahead {
        qint32 index;
        std::future<QImage> picture;  // null when drawing failed
    };
    std::deque<Ahead> ahead;
    qint32 lastCopied = 0;
    // A presentation loaded ahead comes with the helper thread that draws its first slides,
    // and the switch that stops it.
    std::shared_ptr<std::atomic<bool>> stopDrawing;
    std::future<void> drawing;

    // Waits for the slides drawn ahead and drops them.
    void dropAhead();
};

// Loads the file at `path` (any bytes, see PathFromBytes); Failure with a description when it is
// missing, empty, unreadable, protected by a password or no presentation. A file the office
// cannot reach as it is (hidden by its sandbox, or a name that is not text) is loaded from a
// private copy.
std::shared_ptr<OfficeDocument> loadPresentation(const std::shared_ptr<OfficeConnection>& office,
                                                 const QString& path);

// Closes without saving, and removes the private copy. A document whose office has gone counts
// as closed.
void closeDocument(OfficeDocument& document);

// Has a new office write a small presentation with shapes and text as a PowerPoint file, read
// it back and draw it once (into `file`, removed after), so that the first real one does not pay
// for loading the office's presentation, import and drawing code, shape presets and fonts.
// For a helper thread; failures are passed over.
void WarmUpDrawing(OfficeConnection& office, const QString& file);

// Slide `index` (from 0) drawn as in a slide show, `dotsPerInch` pixels per inch, opaque.
QImage renderSlide(OfficeDocument& document, qint32 index, double dotsPerInch,
                   const QString& renderFile);
// The size in pixels of slide `index` drawn at `dotsPerInch`. Throws UNO exceptions.
QSize slidePixelSize(
    const ::com::sun::star::uno::Reference<::com::sun::star::drawing::XDrawPages>& pages,
    qint32 index, double dotsPerInch);
// Slide `index` drawn on the calling helper thread, into `renderFile` plus the drawing's
// extension; a null image when drawing failed.
QImage drawSlideInBackground(
    OfficeConnection& office,
    const ::com::sun::star::uno::Reference<::com::sun::star::drawing::XDrawPages>& pages,
    qint32 index, double dotsPerInch, const QString& renderFile);
// The same on a helper thread; the future holds a null image when drawing failed.
std::future<QImage> renderSlideAhead(const OfficeDocument& document, qint32 index,
                                     double dotsPerInch, const QString& renderFile);

class OfficePresentation : public Presentation {
  public:
    OfficePresentation(std::shared_ptr<OfficePool> pool, std::shared_ptr<OfficeDocument> document);

    qint32 slideCount() override;
    void copySlide(qint16 number) override;
    void close() override;
    bool isOpen() override;

  private:
    OfficeDocument& document();

    std::shared_ptr<OfficePool> pool_;
    std::shared_ptr<OfficeDocument> document_;
};

}  // namespace slidevane
