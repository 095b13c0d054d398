#include "platform/office/office_warm_up.h"

#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_tunables.h"
#include "platform/office/slide_drawing.h"
#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <QFile>
#include <QFileInfo>

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextRange.hpp>

namespace slidevane {

namespace {

struct Face {
    const char* family;
    float weight;
};

// Arial and Calibri, as most decks made with PowerPoint use them; the office draws them with
// Liberation Sans and Carlito.
constexpr Face kFaces[] = {
    {"Arial", css::awt::FontWeight::NORMAL},
    {"Arial", css::awt::FontWeight::BOLD},
    {"Calibri", css::awt::FontWeight::NORMAL},
    {"Calibri", css::awt::FontWeight::BOLD},
};

// Puts the shapes on the first page of `document`, a new presentation: rectangles, which
// PowerPoint files carry as preset shapes, each with text in one face. Throws UNO exceptions.
void addShapes(const Reference<css::lang::XComponent>& document) {
    const Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
    const Reference<css::drawing::XDrawPagesSupplier> supplier(document, UNO_QUERY_THROW);
    const Reference<css::drawing::XShapes> page(supplier->getDrawPages()->getByIndex(0),
                                                UNO_QUERY_THROW);
    sal_Int32 slot = 0;
    for (const Face& face : kFaces) {
        const Reference<css::drawing::XShape> shape(
            factory->createInstance(::rtl::OUString("com.sun.star.drawing.RectangleShape")),
            UNO_QUERY_THROW);
        page->add(shape);
        shape->setPosition(css::awt::Point(1000 + 12000 * (slot % 2), 1000 + 4000 * (slot / 2)));
        shape->setSize(css::awt::Size(10000, 3000));
        Reference<css::text::XTextRange>(shape, UNO_QUERY_THROW)
            ->setString(::rtl::OUString("Slidevane 0123456789"));
        const Reference<css::beans::XPropertySet> text(shape, UNO_QUERY_THROW);
        text->setPropertyValue(::rtl::OUString("CharFontName"),
                               Any(::rtl::OUString::createFromAscii(face.family)));
        text->setPropertyValue(::rtl::OUString("CharWeight"), Any(face.weight));
        ++slot;
    }
}

}  // namespace

void WarmUpDrawing(OfficeConnection& office, const QString& renderFile) {
    const QString deck = renderFile + QStringLiteral(".pptx");
    // Any failure just leaves the first real presentation to pay for what was not warmed.
    office.callInBackground([&] {
        const Reference<css::frame::XComponentLoader> loader(office.desktop(), UNO_QUERY_THROW);
        const Reference<css::lang::XComponent> document = loader->loadComponentFromURL(
            ::rtl::OUString("private:factory/simpress"), ::rtl::OUString("_blank"), 0,
            Properties({Property("Hidden", Any(true))}));
        if (!document.is()) return;
        // The round a PowerPoint file takes: shapes with text written as one, read back, drawn.
        const ::rtl::OUString deckUrl = FileUrlOf(deck);
        bool written = false;
        try {
            addShapes(document);
            Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
                ->storeToURL(
                    deckUrl,
                    Properties({Property("FilterName",
                                         Any(::rtl::OUString("Impress MS PowerPoint 2007 XML")))}));
            written = QFileInfo(deck).size() > 0;
        } catch (const css::uno::Exception&) {
        }
        Reference<css::lang::XComponent> reread;
        if (written) {
            try {
                reread = loader->loadComponentFromURL(
                    deckUrl, ::rtl::OUString("_blank"), 0,
                    Properties({Property("Hidden", Any(true)), Property("ReadOnly", Any(true))}));
            } catch (const css::uno::Exception&) {
            }
        }
        // What was read back is drawn; without it, the new presentation.
        const Reference<css::lang::XComponent> drawn = reread.is() ? reread : document;
        if (reread.is()) CloseComponent(document);
        try {
            const Reference<css::drawing::XDrawPagesSupplier> supplier(drawn, UNO_QUERY_THROW);
            ExportSlide(office, supplier->getDrawPages(), 0,
                        SlideSize::AtResolution(kWarmUpDotsPerInch), renderFile);
        } catch (const css::uno::Exception&) {
        }
        CloseComponent(drawn);
    });
    QFile::remove(DrawingFile(renderFile));
    QFile::remove(deck);
}

}  // namespace slidevane
