#pragma once

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XShapes.hpp>

#include <functional>

namespace slidevane {

// One paragraph of a shape's text, and its runs of one formatting each.
struct TextParagraph {
    css::uno::Reference<css::beans::XPropertySet> paragraph;
    // The runs' own properties, in order, each with its text.
    std::function<void(
        const std::function<void(const css::uno::Reference<css::beans::XPropertySet>& run,
                                 const ::rtl::OUString& text)>&)>
        forEachRun;
};

// Calls `visit` with every paragraph of the text in `shapes`, inside a call into the office:
// groups opened, tables cell by cell. Throws UNO exceptions.
void ForEachParagraph(const css::uno::Reference<css::drawing::XShapes>& shapes,
                      const std::function<void(const TextParagraph&)>& visit);

}  // namespace slidevane
