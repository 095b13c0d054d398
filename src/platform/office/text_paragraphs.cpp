/*
 * Finds every paragraph of text in a set of shapes. ForEachParagraph recurses into groups, opens
 * each table found under a shape's "Model" property cell by cell, and otherwise treats the shape
 * itself as text. paragraphsOf enumerates the paragraphs of each text and hands each one to visit
 * as a TextParagraph. That TextParagraph's forEachRun enumerates the paragraph's runs only when it
 * is called.
 */
#include "platform/office/text_paragraphs.h"

#include "platform/office/uno_names.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XTable.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>

namespace slidevane {

namespace {

void paragraphsOf(const Reference<css::uno::XInterface>& object,
                  const std::function<void(const TextParagraph&)>& visit) {
    const Reference<css::container::XEnumerationAccess> text(object, UNO_QUERY);
    if (!text.is()) return;
    const Reference<css::container::XEnumeration> paragraphs = text->createEnumeration();
    while (paragraphs.is() && paragraphs->hasMoreElements()) {
        const Reference<css::uno::XInterface> paragraph(paragraphs->nextElement(), UNO_QUERY);
        const Reference<css::container::XEnumerationAccess> runs(paragraph, UNO_QUERY);
        TextParagraph item{Reference<css::beans::XPropertySet>(paragraph, UNO_QUERY), {}};
        // Paragraphs without a property set are skipped; one without a run enumeration is still
        // visited, and its forEachRun then calls nothing.
        if (!item.paragraph.is()) continue;
        // The closure holds runs by reference to this loop's local, so forEachRun may only be
        // called while visit is running.
        item.forEachRun = [&runs](const auto& each) {
            if (!runs.is()) return;
            const Reference<css::container::XEnumeration> all = runs->createEnumeration();
            while (all.is() && all->hasMoreElements()) {
                const Reference<css::text::XTextRange> run(all->nextElement(), UNO_QUERY);
                const Reference<css::beans::XPropertySet> properties(run, UNO_QUERY);
                // Runs that are not both a text range and a property set are skipped without
                // notice.
                if (run.is() && properties.is()) each(properties, run->getString());
            }
        };
        visit(item);
    }
}

}  // namespace

void ForEachParagraph(const Reference<css::drawing::XShapes>& shapes,
                      const std::function<void(const TextParagraph&)>& visit) {
    if (!shapes.is()) return;
    for (sal_Int32 i = 0, count = shapes->getCount(); i < count; ++i) {
        const Reference<css::uno::XInterface> shape(shapes->getByIndex(i), UNO_QUERY);
        if (!shape.is()) continue;
        // Groups are tested before tables, so a group is always opened rather than read as text.
        if (const Reference<css::drawing::XShapes> group(shape, UNO_QUERY); group.is()) {
            ForEachParagraph(group, visit);
            continue;
        }
        const Reference<css::beans::XPropertySet> properties(shape, UNO_QUERY);
        Reference<css::table::XTable> table;
        // Asking hasPropertyByName first keeps shapes with no "Model" property from throwing in
        // getPropertyValue.
        if (properties.is() && properties->getPropertySetInfo().is() &&
            properties->getPropertySetInfo()->hasPropertyByName(::rtl::OUString("Model")))
            properties->getPropertyValue(::rtl::OUString("Model")) >>= table;
        if (table.is()) {
            // Cells are walked row by row; getCellByPosition takes the column first.
            for (sal_Int32 r = 0; r < table->getRowCount(); ++r)
                for (sal_Int32 c = 0; c < table->getColumnCount(); ++c)
                    paragraphsOf(table->getCellByPosition(c, r), visit);
            continue;
        }
        paragraphsOf(shape, visit);
    }
}

}  // namespace slidevane
