#include "platform/office/office_warm_up.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextRange.hpp>

namespace slidevane {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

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

}  // namespace

void AddWarmUpShapes(const Reference<css::lang::XComponent>& document) {
    const Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
    const Reference<css::drawing::XDrawPagesSupplier> supplier(document, UNO_QUERY_THROW);
    const Reference<css::drawing::XShapes> page(supplier->getDrawPages()->getByIndex(0),
                                                UNO_QUERY_THROW);
    sal_Int32 slot = 0;
    for (const Face& face : kFaces) {
        // A rectangle: PowerPoint files carry it as a preset shape.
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

}  // namespace slidevane
