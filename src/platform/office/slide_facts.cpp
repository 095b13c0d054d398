#include "platform/office/slide_facts.h"

#include "platform/office/font_match.h"
#include "platform/office/text_paragraphs.h"
#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XMasterPageTarget.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XTable.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <map>

#include <QStringList>

#include <optional>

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

// Whether `text` has a character of the East Asian scripts, drawn in the Asian font.
bool asianText(const ::rtl::OUString& text) {
    for (sal_Int32 i = 0; i < text.getLength(); ++i) {
        const sal_Unicode c = text[i];
        if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
            (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF))
            return true;
    }
    return false;
}

// The first of a list of families ("Calibri;Carlito"), as the office draws with the first.
QString firstFamily(const ::rtl::OUString& names) {
    return ToQString(names).section(QLatin1Char(';'), 0, 0).trimmed();
}

// The font of a paragraph's bullet, when it shows a character.
QString bulletFamily(const Reference<css::beans::XPropertySet>& paragraph) {
    if (!propertyOr(paragraph, "NumberingIsNumber", true)) return {};
    Reference<css::container::XIndexAccess> rules;
    paragraph->getPropertyValue(::rtl::OUString("NumberingRules")) >>= rules;
    // A paragraph outside any list has no level at all.
    const sal_Int16 level = propertyOr<sal_Int16>(paragraph, "NumberingLevel", -1);
    if (!rules.is() || level < 0 || level >= rules->getCount()) return {};
    Sequence<css::beans::PropertyValue> properties;
    rules->getByIndex(level) >>= properties;
    sal_Int16 type = css::style::NumberingType::NUMBER_NONE;
    css::awt::FontDescriptor font;
    ::rtl::OUString character;
    for (const css::beans::PropertyValue& property : properties) {
        if (property.Name == "NumberingType") property.Value >>= type;
        if (property.Name == "BulletFont") property.Value >>= font;
        if (property.Name == "BulletChar") property.Value >>= character;
    }
    if (type != css::style::NumberingType::CHAR_SPECIAL || character.isEmpty()) return {};
    return firstFamily(font.Name);
}

// The families the text of `shapes` asks for, added to `families` in the order met.
void collectFamilies(const Reference<css::drawing::XShapes>& shapes, QStringList& families) {
    const auto add = [&families](const QString& family) {
        if (!family.isEmpty() && !families.contains(family, Qt::CaseInsensitive))
            families << family;
    };
    ForEachParagraph(shapes, [&](const TextParagraph& paragraph) {
        bool any = false;
        paragraph.forEachRun(
            [&](const Reference<css::beans::XPropertySet>& run, const ::rtl::OUString& text) {
                if (text.trim().isEmpty()) return;
                any = true;
                ::rtl::OUString name;
                run->getPropertyValue(::rtl::OUString("CharFontName")) >>= name;
                add(firstFamily(name));
                if (asianText(text)) {
                    run->getPropertyValue(::rtl::OUString("CharFontNameAsian")) >>= name;
                    add(firstFamily(name));
                }
            });
        if (any) add(bulletFamily(paragraph.paragraph));
    });
}

// What each family of a slide and its master is drawn with; a master's families are read
// once.
class SlideFonts {
  public:
    QList<FontUse> of(const Reference<css::drawing::XDrawPage>& page) {
        QStringList families;
        const Reference<css::drawing::XMasterPageTarget> target(page, UNO_QUERY);
        if (target.is()) {
            const Reference<css::drawing::XDrawPage> master = target->getMasterPage();
            if (master.is()) {
                auto known = masters_.find(master.get());
                if (known == masters_.end()) {
                    QStringList own;
                    collectFamilies(Reference<css::drawing::XShapes>(master, UNO_QUERY), own);
                    known = masters_.emplace(master.get(), std::pair(master, own)).first;
                }
                families = known->second.second;
            }
        }
        collectFamilies(Reference<css::drawing::XShapes>(page, UNO_QUERY), families);
        QList<FontUse> uses;
        for (const QString& family : families) uses << match_.use(family);
        return uses;
    }

  private:
    FontMatch match_;
    // Held, so that no other master takes its address while the deck is read.
    std::map<css::uno::XInterface*, std::pair<Reference<css::drawing::XDrawPage>, QStringList>>
        masters_;
};

}  // namespace

void ReadSlideFacts(const Reference<css::drawing::XDrawPages>& pages, bool withText,
                    std::vector<bool>& hidden, std::vector<SlideText>& texts) {
    hidden.clear();
    texts.clear();
    const sal_Int32 count = pages->getCount();
    hidden.reserve(count);
    if (withText) texts.reserve(count);
    std::optional<SlideFonts> fonts;
    if (withText) fonts.emplace();
    for (sal_Int32 k = 0; k < count; ++k) {
        const Reference<css::drawing::XDrawPage> page(pages->getByIndex(k), UNO_QUERY_THROW);
        const Reference<css::beans::XPropertySet> properties(page, UNO_QUERY);
        hidden.push_back(!propertyOr(properties, "Visible", true));
        if (!withText) continue;
        QStringList titles, lines;
        collectText(Reference<css::drawing::XShapes>(page, UNO_QUERY), titles, lines);
        texts.push_back({titles.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')),
                         notesOf(page), fonts->of(page)});
    }
}

}  // namespace slidevane
