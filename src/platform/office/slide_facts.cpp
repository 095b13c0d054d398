#include "platform/office/slide_facts.h"

#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XTable.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <QStringList>

namespace slidevane {

namespace {

const ::rtl::OUString kTitleShape("com.sun.star.presentation.TitleTextShape");
const ::rtl::OUString kNotesShape("com.sun.star.presentation.NotesShape");
const ::rtl::OUString kGroupShape("com.sun.star.drawing.GroupShape");
const ::rtl::OUString kTableShape("com.sun.star.drawing.TableShape");

// A property an object may lack; `fallback` when it does. One call into the office, the
// property asked for directly.
template <class T>
T propertyOr(const Reference<css::beans::XPropertySet>& properties, const char* name, T fallback) {
    if (!properties.is()) return fallback;
    T value = fallback;
    try {
        properties->getPropertyValue(::rtl::OUString::createFromAscii(name)) >>= value;
    } catch (const css::beans::UnknownPropertyException&) {
        return fallback;
    }
    return value;
}

// Whether a presentation object is a placeholder nobody filled, which shows its prompt only
// while editing. Only presentation objects have the property.
bool emptyPlaceholder(const ::rtl::OUString& type,
                      const Reference<css::beans::XPropertySet>& properties) {
    return type.startsWith("com.sun.star.presentation.") &&
           propertyOr(properties, "IsEmptyPresentationObject", false);
}

// The shape's kind, as the office names it; empty for an object that is no shape.
::rtl::OUString shapeType(const Reference<css::uno::XInterface>& object) {
    const Reference<css::drawing::XShapeDescriptor> shape(object, UNO_QUERY);
    if (!shape.is()) return {};
        // Marked deprecated for XShape's own, which is the same call; every office still has it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return shape->getShapeType();
#pragma GCC diagnostic pop
}

QString textOf(const Reference<css::uno::XInterface>& object) {
    const Reference<css::text::XTextRange> text(object, UNO_QUERY);
    return text.is() ? ToQString(text->getString()) : QString();
}

// A table's cells: tabs between the cells of a row, a line for each row.
QString tableText(const Reference<css::beans::XPropertySet>& shape) {
    Reference<css::table::XTable> table;
    if (!shape.is()) return {};
    shape->getPropertyValue(::rtl::OUString("Model")) >>= table;
    if (!table.is()) return {};
    QStringList rows;
    const sal_Int32 rowCount = table->getRowCount();
    const sal_Int32 columnCount = table->getColumnCount();
    for (sal_Int32 r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (sal_Int32 c = 0; c < columnCount; ++c) cells << textOf(table->getCellByPosition(c, r));
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}

// The shapes' texts in their order, groups opened; title placeholders go to `titles`.
void collectText(const Reference<css::drawing::XShapes>& shapes, QStringList& titles,
                 QStringList& lines) {
    if (!shapes.is()) return;
    for (sal_Int32 i = 0, count = shapes->getCount(); i < count; ++i) {
        const Reference<css::uno::XInterface> shape(shapes->getByIndex(i), UNO_QUERY);
        if (!shape.is()) continue;
        const ::rtl::OUString type = shapeType(shape);
        const Reference<css::beans::XPropertySet> properties(shape, UNO_QUERY);
        if (emptyPlaceholder(type, properties)) continue;
        if (type == kGroupShape) {
            collectText(Reference<css::drawing::XShapes>(shape, UNO_QUERY), titles, lines);
            continue;
        }
        const QString text = type == kTableShape ? tableText(properties) : textOf(shape);
        if (text.isEmpty()) continue;
        (type == kTitleShape ? titles : lines) << text;
    }
}

QString notesOf(const Reference<css::drawing::XDrawPage>& page) {
    const Reference<css::presentation::XPresentationPage> presentation(page, UNO_QUERY);
    if (!presentation.is()) return {};
    const Reference<css::drawing::XShapes> shapes(presentation->getNotesPage(), UNO_QUERY);
    if (!shapes.is()) return {};
    QStringList notes;
    for (sal_Int32 i = 0, count = shapes->getCount(); i < count; ++i) {
        const Reference<css::uno::XInterface> shape(shapes->getByIndex(i), UNO_QUERY);
        if (!shape.is() || shapeType(shape) != kNotesShape) continue;
        if (emptyPlaceholder(kNotesShape, Reference<css::beans::XPropertySet>(shape, UNO_QUERY)))
            continue;
        const QString text = textOf(shape);
        if (!text.isEmpty()) notes << text;
    }
    return notes.join(QLatin1Char('\n'));
}

}  // namespace

void ReadSlideFacts(const Reference<css::drawing::XDrawPages>& pages, bool withText,
                    std::vector<bool>& hidden, std::vector<SlideText>& texts) {
    hidden.clear();
    texts.clear();
    const sal_Int32 count = pages->getCount();
    hidden.reserve(count);
    if (withText) texts.reserve(count);
    for (sal_Int32 k = 0; k < count; ++k) {
        const Reference<css::drawing::XDrawPage> page(pages->getByIndex(k), UNO_QUERY_THROW);
        const Reference<css::beans::XPropertySet> properties(page, UNO_QUERY);
        hidden.push_back(!propertyOr(properties, "Visible", true));
        if (!withText) continue;
        QStringList titles, lines;
        collectText(Reference<css::drawing::XShapes>(page, UNO_QUERY), titles, lines);
        texts.push_back(
            {titles.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')), notesOf(page)});
    }
}

}  // namespace slidevane
