#include "platform/office/office_presentation.h"

#include "common/failure.h"
#include "platform/clipboard.h"
#include "platform/office/drawn_slide.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_host.h"
#include "platform/office/office_warm_up.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XExporter.hpp>
#include <com/sun/star/document/XFilter.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <cmath>

namespace slidevane {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The office honours the pixel size, and draws the page with its master objects and fields,
// only for some formats; BMP is not one of them. Of those, TIFF costs it the least time: about
// half of what PNG costs at any compression.
constexpr char kRenderMediaType[] = "image/tiff";
constexpr char kRenderExtension[] = "tif";

css::beans::PropertyValue property(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = ::rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Sequence<css::beans::PropertyValue> properties(
    std::initializer_list<css::beans::PropertyValue> values) {
    return Sequence<css::beans::PropertyValue>(values.begin(),
                                               static_cast<sal_Int32>(values.size()));
}

Failure cannotOpen(int number, const QString& name, const QString& reason) {
    return Failure(number, QStringLiteral("Cannot open \"%1\": %2").arg(name, reason));
}

// 1/100 mm to pixels.
int toPixels(sal_Int32 hundredthsOfMillimetre, double dotsPerInch) {
    return static_cast<int>(std::lround(hundredthsOfMillimetre * dotsPerInch / 2540.0));
}

// Closes without saving; a component that vetoes closing is disposed of.
void closeComponent(const Reference<css::lang::XComponent>& component) {
    const Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
    if (closeable.is()) {
        try {
            closeable->close(true);
            return;
        } catch (const css::util::CloseVetoException&) {
        }
    }
    component->dispose();
}

}  // namespace

std::shared_ptr<OfficeDocument> loadPresentation(const std::shared_ptr<OfficeConnection>& office,
                                                 const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    if (path.isEmpty() || !info.exists())
        throw cannotOpen(fail::FileNotFound, name, QStringLiteral("the file was not found."));
    if (info.isDir())
        throw cannotOpen(fail::PathFileAccessError, name, QStringLiteral("it is a folder."));
    if (!info.isFile())
        throw cannotOpen(fail::PathFileAccessError, name, QStringLiteral("it is not a file."));
    if (!info.isReadable())
        throw cannotOpen(fail::PermissionDenied, name, QStringLiteral("permission denied."));
    // The office would take an empty file for a new, empty presentation.
    if (info.size() == 0)
        throw cannotOpen(fail::AutomationError, name, QStringLiteral("the file is empty."));

    // An absolute path in an encoded URL: blanks, "#", "%" and any letters pass unharmed, and
    // a name starting with "-" is only ever a file name.
    const QString url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    auto document = std::make_shared<OfficeDocument>();
    document->office = office;
    document->fileName = name;

    bool loaded = false;
    bool presentation = false;
    try {
        office->call([&] {
            const Reference<css::frame::XComponentLoader> loader(office->desktop(),
                                                                 UNO_QUERY_THROW);
            // Read-only and hidden: the user's file is neither locked nor changed, and no
            // macro or link runs.
            const Sequence<css::beans::PropertyValue> arguments = properties({
                property("Hidden", Any(true)),
                property("ReadOnly", Any(true)),
                property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
                property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
                property("RepairPackage", Any(false)),
            });
            document->component = loader->loadComponentFromURL(
                toOUString(url), ::rtl::OUString("_blank"), 0, arguments);
            if (!document->component.is()) return;
            loaded = true;
            const Reference<css::lang::XServiceInfo> kind(document->component, UNO_QUERY);
            presentation = kind.is() && kind->supportsService(::rtl::OUString(
                                            "com.sun.star.presentation.PresentationDocument"));
            if (!presentation) return;
            const Reference<css::drawing::XDrawPagesSupplier> supplier(document->component,
                                                                       UNO_QUERY_THROW);
            document->pages = supplier->getDrawPages();
            document->slideCount = document->pages->getCount();
        });
    } catch (const css::uno::Exception&) {
        // The office refused the file: damaged, unknown kind, or protected by a password.
        if (document->component.is()) closeDocument(*document);
        throw cannotOpen(fail::AutomationError, name,
                         QStringLiteral("the file is damaged or not a presentation."));
    }
    if (!loaded) {
        throw cannotOpen(fail::AutomationError, name,
                         QStringLiteral("the file is damaged or not a presentation."));
    }
    document->open = true;
    if (!presentation) {
        closeDocument(*document);
        throw cannotOpen(fail::AutomationError, name, QStringLiteral("it is not a presentation."));
    }
    return document;
}

void closeDocument(OfficeDocument& document) {
    document.dropAhead();
    document.open = false;
    const Reference<css::lang::XComponent> component = std::move(document.component);
    document.pages.clear();
    if (!component.is() || !document.office->isAlive()) return;
    try {
        document.office->call([&] { closeComponent(component); });
    } catch (const css::uno::Exception&) {
        // The document goes with the office in any case.
    } catch (const Failure&) {
    }
}

namespace {

// The pixel size of `page` drawn at `dotsPerInch`. Throws UNO exceptions.
QSize pagePixelSize(const Reference<css::drawing::XDrawPage>& page, double dotsPerInch) {
    const Reference<css::beans::XPropertySet> size(page, UNO_QUERY_THROW);
    sal_Int32 pageWidth = 0;
    sal_Int32 pageHeight = 0;
    size->getPropertyValue(::rtl::OUString("Width")) >>= pageWidth;
    size->getPropertyValue(::rtl::OUString("Height")) >>= pageHeight;
    return {std::max(1, toPixels(pageWidth, dotsPerInch)),
            std::max(1, toPixels(pageHeight, dotsPerInch))};
}

// Has the office draw page `index` into `file`; answers the picture's pixel size. Throws UNO
// exceptions.
QSize exportPage(OfficeConnection& office, const Reference<css::drawing::XDrawPages>& pages,
                 qint32 index, double dotsPerInch, const QString& file) {
    const Reference<css::drawing::XDrawPage> page(pages->getByIndex(index), UNO_QUERY_THROW);
    const QSize pixels = pagePixelSize(page, dotsPerInch);

    // The graphic export draws the page as the slide show does: no prompts of empty
    // placeholders, no notes.
    const Reference<css::document::XExporter> exporter(
        office.createInstance("com.sun.star.drawing.GraphicExportFilter"), UNO_QUERY_THROW);
    exporter->setSourceDocument(Reference<css::lang::XComponent>(page, UNO_QUERY_THROW));
    const Sequence<css::beans::PropertyValue> filterData = properties({
        property("PixelWidth", Any(sal_Int32(pixels.width()))),
        property("PixelHeight", Any(sal_Int32(pixels.height()))),
    });
    const Sequence<css::beans::PropertyValue> descriptor = properties({
        property("MediaType", Any(::rtl::OUString::createFromAscii(kRenderMediaType))),
        property("URL", Any(toOUString(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)))),
        property("FilterData", Any(filterData)),
    });
    const Reference<css::document::XFilter> filter(exporter, UNO_QUERY_THROW);
    if (!filter->filter(descriptor))
        throw css::uno::RuntimeException(::rtl::OUString("The graphic export failed."), nullptr);
    return pixels;
}

QString renderPath(const QString& renderFile) {
    return renderFile + QLatin1Char('.') + QLatin1String(kRenderExtension);
}

}  // namespace

QImage renderSlide(OfficeDocument& document, qint32 index, double dotsPerInch,
                   const QString& renderFile) {
    const QString file = renderPath(renderFile);
    QFile::remove(file);
    QSize size;
    try {
        size = document.office->call(
            [&] { return exportPage(*document.office, document.pages, index, dotsPerInch, file); });
    } catch (const css::uno::Exception& e) {
        QFile::remove(file);
        throw Failure(
            fail::AutomationError,
            QStringLiteral("Cannot draw slide %1: %2").arg(index + 1).arg(toQString(e.Message)));
    }
    QString error;
    QImage picture = ReadDrawnSlide(file, size, &error);
    if (picture.isNull()) {
        throw Failure(fail::AutomationError,
                      QStringLiteral("Cannot draw slide %1: %2").arg(index + 1).arg(error));
    }
    return picture;
}

void WarmUpDrawing(OfficeConnection& office, const QString& file) {
    // Any failure just leaves the first real presentation to pay for what was not warmed.
    office.callInBackground([&] {
        const Reference<css::frame::XComponentLoader> loader(office.desktop(), UNO_QUERY_THROW);
        const Reference<css::lang::XComponent> document = loader->loadComponentFromURL(
            ::rtl::OUString("private:factory/simpress"), ::rtl::OUString("_blank"), 0,
            properties({property("Hidden", Any(true))}));
        if (!document.is()) return;
        // The round a PowerPoint file takes: shapes with text written as one, read back, drawn.
        const QString deck = file + QStringLiteral(".pptx");
        const ::rtl::OUString deckUrl =
            toOUString(QUrl::fromLocalFile(deck).toString(QUrl::FullyEncoded));
        bool written = false;
        try {
            AddWarmUpShapes(document);
            Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
                ->storeToURL(
                    deckUrl,
                    properties({property("FilterName",
                                         Any(::rtl::OUString("Impress MS PowerPoint 2007 XML")))}));
            written = QFileInfo(deck).size() > 0;
        } catch (const css::uno::Exception&) {
        }
        Reference<css::lang::XComponent> reread;
        if (written) {
            try {
                reread = loader->loadComponentFromURL(
                    deckUrl, ::rtl::OUString("_blank"), 0,
                    properties({property("Hidden", Any(true)), property("ReadOnly", Any(true))}));
            } catch (const css::uno::Exception&) {
            }
        }
        // What was read back is drawn; without it, the new presentation.
        const Reference<css::lang::XComponent> drawn = reread.is() ? reread : document;
        if (reread.is()) closeComponent(document);
        try {
            const Reference<css::drawing::XDrawPagesSupplier> supplier(drawn, UNO_QUERY_THROW);
            exportPage(office, supplier->getDrawPages(), 0, 96.0, file);
        } catch (const css::uno::Exception&) {
        }
        closeComponent(drawn);
    });
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".pptx"));
}

QSize slidePixelSize(const Reference<css::drawing::XDrawPages>& pages, qint32 index,
                     double dotsPerInch) {
    return pagePixelSize(
        Reference<css::drawing::XDrawPage>(pages->getByIndex(index), UNO_QUERY_THROW), dotsPerInch);
}

QImage drawSlideInBackground(OfficeConnection& office,
                             const Reference<css::drawing::XDrawPages>& pages, qint32 index,
                             double dotsPerInch, const QString& renderFile) {
    const QString file = renderPath(renderFile);
    QFile::remove(file);
    QSize size;
    if (!office.callInBackground(
            [&] { size = exportPage(office, pages, index, dotsPerInch, file); })) {
        QFile::remove(file);
        return QImage();
    }
    return ReadDrawnSlide(file, size, nullptr);
}

std::future<QImage> renderSlideAhead(const OfficeDocument& document, qint32 index,
                                     double dotsPerInch, const QString& renderFile) {
    return std::async(std::launch::async, [office = document.office, pages = document.pages, index,
                                           dotsPerInch, renderFile] {
        return drawSlideInBackground(*office, pages, index, dotsPerInch, renderFile);
    });
}

void OfficeDocument::dropAhead() {
    if (stopDrawing) *stopDrawing = true;
    for (Ahead& slide : ahead) slide.picture.wait();
    ahead.clear();
    if (drawing.valid()) drawing.wait();
    drawing = {};
}

OfficePresentation::OfficePresentation(std::shared_ptr<OfficeHost> host,
                                       std::shared_ptr<OfficeDocument> document)
    : host_(std::move(host)), document_(std::move(document)) {}

OfficeDocument& OfficePresentation::document() {
    if (host_->closed() || !document_->open) {
        throw Failure(
            fail::AutomationError,
            QStringLiteral("The presentation \"%1\" is closed.").arg(document_->fileName));
    }
    return *document_;
}

qint32 OfficePresentation::slideCount() {
    return document().slideCount;
}

void OfficePresentation::copySlide(qint16 number) {
    OfficeDocument& doc = document();
    if (number < 1 || number > doc.slideCount) {
        throw Failure(fail::SubscriptOutOfRange,
                      QStringLiteral("Subscript out of range: slide %1 of %2 slides.")
                          .arg(number)
                          .arg(doc.slideCount));
    }
    // Slides drawn before the office ended are not handed out: a file whose office ended gets
    // the same reports whether or not its slides were drawn ahead.
    doc.office->requireAlive();
    const double dotsPerInch = host_->settings().dotsPerInch;
    QImage picture;
    if (!doc.ahead.empty()) {
        if (doc.ahead.front().index == number - 1) {
            picture = doc.ahead.front().picture.get();
            doc.ahead.pop_front();
        } else {
            doc.dropAhead();
        }
    }
    // Drawn now when it was not drawn ahead, or drawing ahead failed: a failure then comes
    // with its own description.
    if (picture.isNull()) picture = renderSlide(doc, number - 1, dotsPerInch, host_->renderFile());
    // Going through the slides in order: the office draws the next ones while the program
    // handles this one.
    const bool inOrder = number == 1 || doc.lastCopied == number - 1;
    doc.lastCopied = number;
    if (inOrder) {
        qint32 next = doc.ahead.empty() ? number : doc.ahead.back().index + 1;
        for (; doc.ahead.size() < OfficeDocument::kSlidesAhead && next < doc.slideCount; ++next) {
            doc.ahead.push_back(
                {next, renderSlideAhead(doc, next, dotsPerInch, host_->renderFile())});
        }
    } else {
        doc.dropAhead();
    }
    host_->clipboard().setImage(picture);
}

bool OfficePresentation::isOpen() {
    return !host_->closed() && document_->open && document_->office && document_->office->isAlive();
}

void OfficePresentation::close() {
    if (document_->open) closeDocument(*document_);
}

}  // namespace slidevane
