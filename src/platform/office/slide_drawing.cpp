/*
 * Has the office export one slide as a TIFF file and reads that file back as a picture.
 * ExportSlide is the only step run inside a call into the office. DrawSlide wraps it for the job's
 * thread, which throws failures naming the slide, or for a helper thread, which gets a null
 * picture. DrawSlideThenRead frees the office before the file is read, and DrawSlideAhead runs
 * DrawSlide on its own thread. The drawing file is removed before each export and after a failed
 * one, so an earlier drawing is never read back.
 */
#include "platform/office/slide_drawing.h"

#include "platform/office/drawn_slide.h"
#include "platform/office/office_connection.h"
#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <QFile>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XExporter.hpp>
#include <com/sun/star/document/XFilter.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>

#include <optional>

namespace slidevane {

namespace {

// The office honours the pixel size, and draws the page with its master objects and fields,
// only for some formats; BMP is not one of them. Of those, TIFF costs it the least time: about
// half of what PNG costs at any compression.
constexpr char kDrawingMediaType[] = "image/tiff";
// DrawingFile appends this extension, so it has to match the media type above.
constexpr char kDrawingExtension[] = "tif";

// The office draws the page at exactly this size; its own size (1/100 mm) gives the aspect.
QSize pagePixelSize(const Reference<css::drawing::XDrawPage>& page, const SlideSize& size) {
    const Reference<css::beans::XPropertySet> properties(page, UNO_QUERY_THROW);
    sal_Int32 pageWidth = 0;
    sal_Int32 pageHeight = 0;
    // A property the page lacks leaves 0, which is passed to pixelsFor as it stands.
    properties->getPropertyValue(::rtl::OUString("Width")) >>= pageWidth;
    properties->getPropertyValue(::rtl::OUString("Height")) >>= pageHeight;
    return size.pixelsFor(pageWidth, pageHeight);
}

// On a helper thread: has the office draw the slide into `file`, answering its pixel size; none
// when it could not, with nothing left behind.
std::optional<QSize> drawInBackground(OfficeConnection& office,
                                      const Reference<css::drawing::XDrawPages>& pages,
                                      qint32 index, const SlideSize& slideSize,
                                      const QString& renderFile, const QString& file) {
    // Removed first, so an earlier slide's drawing cannot be taken for this one if the export
    // writes nothing.
    QFile::remove(file);
    QSize size;
    if (office.callInBackground(
            [&] { size = ExportSlide(office, pages, index, slideSize, renderFile); }))
        return size;
    // When the call reports failure, any partly written file goes too, so the caller finds
    // nothing.
    QFile::remove(file);
    return std::nullopt;
}

// Users count slides from 1, so index 0 reads "Cannot draw slide 1: ...".
Failure cannotDraw(qint32 index, const QString& reason) {
    return Failure(fail::AutomationError,
                   QStringLiteral("Cannot draw slide %1: %2").arg(index + 1).arg(reason));
}

}  // namespace

QString DrawingFile(const QString& renderFile) {
    return renderFile + QLatin1Char('.') + QLatin1String(kDrawingExtension);
}

QSize SlidePixelSize(const Reference<css::drawing::XDrawPages>& pages, qint32 index,
                     const SlideSize& size) {
    return pagePixelSize(
        Reference<css::drawing::XDrawPage>(pages->getByIndex(index), UNO_QUERY_THROW), size);
}

QSize ExportSlide(OfficeConnection& office, const Reference<css::drawing::XDrawPages>& pages,
                  qint32 index, const SlideSize& size, const QString& renderFile) {
    const Reference<css::drawing::XDrawPage> page(pages->getByIndex(index), UNO_QUERY_THROW);
    const QSize pixels = pagePixelSize(page, size);

    // The graphic export draws the page as the slide show does: no prompts of empty
    // placeholders, no notes.
    const Reference<css::document::XExporter> exporter(
        office.createInstance("com.sun.star.drawing.GraphicExportFilter"), UNO_QUERY_THROW);
    // The exporter takes the page itself as its source document, so only this slide is drawn.
    exporter->setSourceDocument(Reference<css::lang::XComponent>(page, UNO_QUERY_THROW));
    const Sequence<css::beans::PropertyValue> filterData = Properties({
        Property("PixelWidth", Any(sal_Int32(pixels.width()))),
        Property("PixelHeight", Any(sal_Int32(pixels.height()))),
    });
    const Sequence<css::beans::PropertyValue> descriptor = Properties({
        Property("MediaType", Any(::rtl::OUString::createFromAscii(kDrawingMediaType))),
        Property("URL", Any(FileUrlOf(DrawingFile(renderFile)))),
        Property("FilterData", Any(filterData)),
    });
    const Reference<css::document::XFilter> filter(exporter, UNO_QUERY_THROW);
    // filter answers false rather than throwing; raising a UNO exception lets DrawSlide report
    // this like any other export error.
    if (!filter->filter(descriptor))
        throw css::uno::RuntimeException(::rtl::OUString("The graphic export failed."), nullptr);
    return pixels;
}

QImage DrawSlide(OfficeConnection& office, const Reference<css::drawing::XDrawPages>& pages,
                 qint32 index, const SlideSize& slideSize, const QString& renderFile,
                 DrawingThread thread) {
    const QString file = DrawingFile(renderFile);
    // A helper thread never throws: a failed export or an unreadable file both give a null
    // picture, since no error is asked for.
    if (thread == DrawingThread::Helper) {
        const std::optional<QSize> size =
            drawInBackground(office, pages, index, slideSize, renderFile, file);
        return size ? ReadDrawnSlide(file, *size, nullptr) : QImage();
    }
    QFile::remove(file);
    QSize size;
    const auto draw = [&] { size = ExportSlide(office, pages, index, slideSize, renderFile); };
    try {
        // A UNO exception is reported with its message. A Failure is replaced by DrawingFailure,
        // so an office ended for the memory this slide took names the slide.
        office.call(draw);
    } catch (const css::uno::Exception& e) {
        QFile::remove(file);
        throw cannotDraw(index, ToQString(e.Message));
    } catch (const Failure&) {
        QFile::remove(file);
        throw DrawingFailure(office, index);
    }
    QString error;
    // A file that was written but cannot be read as a picture fails too, with ReadDrawnSlide's
    // reason.
    QImage picture = ReadDrawnSlide(file, size, &error);
    if (picture.isNull()) throw cannotDraw(index, error);
    return picture;
}

std::future<void> DrawSlideThenRead(OfficeConnection& office,
                                    const Reference<css::drawing::XDrawPages>& pages, qint32 index,
                                    const SlideSize& slideSize, const QString& renderFile,
                                    std::promise<QImage> picture) {
    const QString file = DrawingFile(renderFile);
    const std::optional<QSize> size =
        drawInBackground(office, pages, index, slideSize, renderFile, file);
    // Without a drawing, the promise gets a null picture at once and a default future, which is
    // not valid, is returned.
    if (!size) {
        picture.set_value(QImage());
        return {};
    }
    // The read runs on its own thread with copies of the file and size and the moved promise, so
    // this returns as soon as the office has drawn.
    return std::async(std::launch::async,
                      [file, size = *size, picture = std::move(picture)]() mutable {
                          picture.set_value(ReadDrawnSlide(file, size, nullptr));
                      });
}

std::future<QImage> DrawSlideAhead(std::shared_ptr<OfficeConnection> office,
                                   Reference<css::drawing::XDrawPages> pages, qint32 index,
                                   SlideSize size, QString renderFile) {
    // The thread holds the connection by shared pointer and everything else by value, since it may
    // outlive the caller.
    return std::async(std::launch::async, [office = std::move(office), pages = std::move(pages),
                                           index, size, renderFile = std::move(renderFile)] {
        return DrawSlide(*office, pages, index, size, renderFile, DrawingThread::Helper);
    });
}

Failure DrawingFailure(const OfficeConnection& office, qint32 index) {
    const QString reason = office.memoryReason();
    // An empty reason means the office was not ended for memory, so the failure being handled is
    // returned as it stands.
    if (reason.isEmpty()) return CurrentFailure();
    return Failure(fail::OutOfMemory,
                   QStringLiteral("Cannot draw slide %1: %2").arg(index + 1).arg(reason));
}

}  // namespace slidevane
