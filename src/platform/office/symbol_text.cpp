#include "platform/office/symbol_text.h"

#include "platform/office/character_fonts.h"
#include "platform/office/pptx_symbol_fonts.h"
#include "platform/office/symbol_codes.h"
#include "platform/office/symbol_families.h"
#include "platform/office/text_paragraphs.h"
#include "platform/office/uno_names.h"
#include "platform/office/uno_values.h"

#include <com/sun/star/awt/CharSet.hpp>
#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <rtl/ustrbuf.hxx>

#include <QHash>

namespace slidevane {

namespace {

// The symbol area of a symbol font's codes: where the office looks for them.
constexpr char16_t kSymbolArea = 0xF000;

// A run of the font's own codes: every character one of them, in either area.
bool symbolCodes(const ::rtl::OUString& text) {
    if (text.isEmpty()) return false;
    for (sal_Int32 i = 0; i < text.getLength(); ++i) {
        const sal_Unicode c = text[i];
        if (!((c >= 0x20 && c <= 0xFF) || (c >= 0xF020 && c <= 0xF0FF))) return false;
    }
    return true;
}

// The characters a run of codes stands for when the office would draw its codes as empty boxes:
// every code (spaces aside) one of those. Empty otherwise: a run that mixes in codes the office
// draws is left to it, as no one font draws both.
QString charactersOf(const QString& family, const ::rtl::OUString& text) {
    QList<char32_t> characters;
    bool any = false;
    for (sal_Int32 i = 0; i < text.getLength(); ++i) {
        if ((text[i] & 0xFF) == 0x20) {
            characters << U' ';
            continue;
        }
        const char32_t character = CharacterOfSymbolCode(family, text[i]);
        if (character == 0) return {};
        characters << character;
        any = true;
    }
    return any ? QString::fromUcs4(characters.constData(), characters.size()) : QString();
}

// Installed families by the characters they must draw, looked up once a walk.
using FamiliesFor = QHash<QString, QString>;

// The families set in place of symbol fonts on the slide being walked.
using StandIns = QHash<QString, QString>;

// Sets a run of codes the office would draw as boxes as the characters they stand for, in a font
// that has them. The font; empty when the run is not such a run or no font has its characters.
QString setCharacters(const Reference<css::beans::XPropertySet>& run, const QString& family,
                      const ::rtl::OUString& text, FamiliesFor& families) {
    const QString characters = charactersOf(family, text);
    if (characters.isEmpty()) return {};
    auto found = families.constFind(characters);
    if (found == families.constEnd()) {
        QList<char32_t> wanted;
        for (const char32_t c : characters.toUcs4())
            if (c != U' ') wanted << c;
        found = families.insert(characters, FamilyWithCharacters(wanted));
    }
    if (found->isEmpty()) return {};
    const Reference<css::text::XTextRange> range(run, UNO_QUERY);
    if (!range.is()) return {};
    range->setString(ToOUString(characters));
    run->setPropertyValue(::rtl::OUString("CharFontName"), Any(ToOUString(*found)));
    run->setPropertyValue(::rtl::OUString("CharFontCharSet"),
                          Any(sal_Int16(css::awt::CharSet::DONTKNOW)));
    return *found;
}

void markRun(const Reference<css::beans::XPropertySet>& run, const ::rtl::OUString& text,
             FamiliesFor& families, StandIns& standIns) {
    ::rtl::OUString name;
    run->getPropertyValue(::rtl::OUString("CharFontName")) >>= name;
    const QString family = ToQString(name);
    if (!IsSymbolFamily(family) || !symbolCodes(text)) return;
    const QString drawnWith = setCharacters(run, family, text, families);
    if (!drawnWith.isEmpty()) {
        standIns.insert(family.toLower(), drawnWith);
        return;
    }
    const ::rtl::OUString charSet("CharFontCharSet");
    sal_Int16 set = 0;
    run->getPropertyValue(charSet) >>= set;
    if (set == css::awt::CharSet::SYMBOL) return;
    ::rtl::OUStringBuffer codes(text.getLength());
    for (sal_Int32 i = 0; i < text.getLength(); ++i)
        codes.append(sal_Unicode(kSymbolArea | (text[i] & 0xFF)));
    const Reference<css::text::XTextRange> range(run, UNO_QUERY);
    if (range.is()) range->setString(codes.makeStringAndClear());
    run->setPropertyValue(charSet, Any(sal_Int16(css::awt::CharSet::SYMBOL)));
}

// The level's bullet, when the deck's file says the office cut it down: its author's character
// in a font that has it. False when the level is left as it is.
bool restoreBullet(Sequence<css::beans::PropertyValue>& level, const PptxSymbolFonts& deck,
                   StandIns& standIns) {
    css::beans::PropertyValue* character = nullptr;
    css::beans::PropertyValue* font = nullptr;
    css::beans::PropertyValue* properties = level.getArray();
    for (sal_Int32 i = 0; i < level.getLength(); ++i) {
        css::beans::PropertyValue& property = properties[i];
        if (property.Name == "BulletChar")
            character = &property;
        else if (property.Name == "BulletFont")
            font = &property;
    }
    ::rtl::OUString code;
    css::awt::FontDescriptor descriptor;
    if (!character || !font || !(character->Value >>= code) || code.getLength() != 1 ||
        !(font->Value >>= descriptor) || !IsSymbolFamily(ToQString(descriptor.Name)))
        return false;
    const PptxSymbolFonts::Bullet* bullet = deck.bulletFor(ToQString(descriptor.Name), code[0]);
    if (!bullet) return false;
    const char32_t wanted[] = {bullet->character};
    character->Value <<= ToOUString(QString::fromUcs4(wanted, 1));
    standIns.insert(ToQString(descriptor.Name).toLower(), bullet->family);
    descriptor.Name = ToOUString(bullet->family);
    descriptor.CharSet = css::awt::CharSet::DONTKNOW;
    font->Value <<= descriptor;
    return true;
}

void restoreBullets(const Reference<css::beans::XPropertySet>& paragraph,
                    const PptxSymbolFonts& deck, StandIns& standIns) {
    const ::rtl::OUString rulesName("NumberingRules");
    Reference<css::container::XIndexReplace> rules;
    paragraph->getPropertyValue(rulesName) >>= rules;
    sal_Int16 depth = 0;
    paragraph->getPropertyValue(::rtl::OUString("NumberingLevel")) >>= depth;
    if (!rules.is() || depth < 0 || depth >= rules->getCount()) return;
    Sequence<css::beans::PropertyValue> level;
    if (!(rules->getByIndex(depth) >>= level) || !restoreBullet(level, deck, standIns)) return;
    rules->replaceByIndex(depth, Any(level));
    paragraph->setPropertyValue(rulesName, Any(rules));
}

}  // namespace

SymbolStandIns MarkSymbolText(const Reference<css::drawing::XDrawPages>& pages,
                              const PptxSymbolFonts& deck) {
    const bool runs = deck.symbolRuns();
    const bool bullets = deck.hasBullets();
    SymbolStandIns all;
    if (!pages.is() || !(runs || bullets)) return all;
    FamiliesFor families;
    StandIns standIns;
    const auto mark = [&](const Reference<css::beans::XPropertySet>& run,
                          const ::rtl::OUString& text) { markRun(run, text, families, standIns); };
    for (sal_Int32 k = 0, count = pages->getCount(); k < count; ++k) {
        if (!deck.walksSlide(k)) continue;
        standIns.clear();
        const Reference<css::drawing::XShapes> shapes(pages->getByIndex(k), UNO_QUERY);
        ForEachParagraph(shapes, [&](const TextParagraph& paragraph) {
            // A paragraph without these properties, or that refuses them, stays as the office
            // loaded it: no reason to refuse the deck. An office gone still ends the load.
            try {
                if (bullets) restoreBullets(paragraph.paragraph, deck, standIns);
                if (runs) paragraph.forEachRun(mark);
            } catch (const css::uno::RuntimeException&) {
                throw;
            } catch (const css::uno::Exception&) {
            }
        });
        if (!standIns.isEmpty()) all[k] = standIns;
    }
    return all;
}

void ReportSymbolStandIns(const SymbolStandIns& standIns, std::vector<SlideText>& texts) {
    for (const auto& [slide, families] : standIns) {
        if (slide < 0 || size_t(slide) >= texts.size()) continue;
        for (FontUse& use : texts[size_t(slide)].fonts) {
            const QString drawnWith = families.value(use.family.toLower());
            if (drawnWith.isEmpty()) continue;
            use.drawnWith = drawnWith;
            use.kind = FontUse::Kind::Replaced;
        }
    }
}

}  // namespace slidevane
