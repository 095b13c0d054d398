/*
 * Fixes up symbol-font runs in decks that the office imported through its Office Open XML filter.
 * MarkSymbolRuns first checks which filter loaded the document. It then walks each page's shapes
 * through ForEachParagraph, and each paragraph's runs through forEachRun. A run is rewritten only
 * when its font family passes IsSymbolFamily, every character passes symbolCodes, and its
 * character set is not already SYMBOL. The run's codes are then moved into the 0xF000 area and the
 * run is marked SYMBOL.
 */
#include "platform/office/symbol_runs.h"

#include "platform/office/text_paragraphs.h"
#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <com/sun/star/awt/CharSet.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <rtl/ustrbuf.hxx>

#include <QStringList>

namespace slidevane {

namespace {

// The symbol area of a symbol font's codes: where the office looks for them.
constexpr char16_t kSymbolArea = 0xF000;

// A run of the font's own codes: every character one of them, in either area.
bool symbolCodes(const ::rtl::OUString& text) {
    // An empty run counts as not a run of codes, so no empty range is ever rewritten.
    if (text.isEmpty()) return false;
    for (sal_Int32 i = 0; i < text.getLength(); ++i) {
        const sal_Unicode c = text[i];
        // Each character must be in U+0020..U+00FF or U+F020..U+F0FF; one character outside both
        // rejects the whole run, so "A\tB" fails on the tab (0x09).
        if (!((c >= 0x20 && c <= 0xFF) || (c >= 0xF020 && c <= 0xF0FF))) return false;
    }
    return true;
}

// True only when the model's load arguments hold a FilterName containing "2007 XML"; no model, no
// FilterName, or a value that is not a string (filter stays empty, indexOf gives -1) all give
// false.
bool readFromOfficeOpenXml(const Reference<css::lang::XComponent>& document) {
    const Reference<css::frame::XModel> model(document, UNO_QUERY);
    if (!model.is()) return false;
    for (const css::beans::PropertyValue& argument : model->getArgs()) {
        if (argument.Name != "FilterName") continue;
        ::rtl::OUString filter;
        argument.Value >>= filter;
        // The first FilterName argument decides; any later one is not looked at.
        return filter.indexOf("2007 XML") >= 0;
    }
    return false;
}

}  // namespace

bool IsSymbolFamily(const QString& family) {
    static const QStringList kFamilies = {
        QStringLiteral("Wingdings"),   QStringLiteral("Wingdings 2"),
        QStringLiteral("Wingdings 3"), QStringLiteral("Webdings"),
        QStringLiteral("Symbol"),      QStringLiteral("Monotype Sorts"),
        QStringLiteral("MT Extra"),    QStringLiteral("ZapfDingbats"),
    };
    // The name is trimmed and compared without case, so " wingdings " matches, while "Wingdings 4"
    // matches nothing in the list.
    return kFamilies.contains(family.trimmed(), Qt::CaseInsensitive);
}

void MarkSymbolRuns(const Reference<css::lang::XComponent>& document,
                    const Reference<css::drawing::XDrawPages>& pages) {
    if (!pages.is() || !readFromOfficeOpenXml(document)) return;
    const ::rtl::OUString fontName("CharFontName");
    const ::rtl::OUString charSet("CharFontCharSet");
    for (sal_Int32 k = 0, count = pages->getCount(); k < count; ++k) {
        const Reference<css::drawing::XShapes> shapes(pages->getByIndex(k), UNO_QUERY);
        ForEachParagraph(shapes, [&](const TextParagraph& paragraph) {
            paragraph.forEachRun(
                [&](const Reference<css::beans::XPropertySet>& run, const ::rtl::OUString& text) {
                    ::rtl::OUString family;
                    run->getPropertyValue(fontName) >>= family;
                    // A font name that is not a string leaves family empty, which IsSymbolFamily
                    // rejects.
                    if (!IsSymbolFamily(ToQString(family)) || !symbolCodes(text)) return;
                    sal_Int16 set = 0;
                    run->getPropertyValue(charSet) >>= set;
                    // Runs already marked SYMBOL are left alone, so a second call rewrites nothing
                    // more.
                    if (set == css::awt::CharSet::SYMBOL) return;
                    ::rtl::OUStringBuffer codes(text.getLength());
                    // Only each code's low byte is kept and ORed into 0xF000: 'J' (0x4A) becomes
                    // 0xF04A, and 0xF04A stays 0xF04A.
                    for (sal_Int32 i = 0; i < text.getLength(); ++i)
                        codes.append(sal_Unicode(kSymbolArea | (text[i] & 0xFF)));
                    const Reference<css::text::XTextRange> range(run, UNO_QUERY);
                    // A run that is not a text range keeps its text unchanged but is still marked
                    // SYMBOL on the next line.
                    if (range.is()) range->setString(codes.makeStringAndClear());
                    run->setPropertyValue(charSet, Any(sal_Int16(css::awt::CharSet::SYMBOL)));
                });
        });
    }
}

}  // namespace slidevane
