/*
 * Reads a zipped PowerPoint deck's drawn parts as raw text, scanning tags and attributes by hand
 * rather than with an XML parser. read() walks each slide, layout, master and presentation.xml
 * within per-part and total byte budgets. For each part, addPart records whether text is set in a
 * symbol font and which bullets are, keyed by font and low byte. Once every part has been read,
 * chooseFonts finds an installed family for each bullet character. chooseSlides then turns the
 * slide parts that asked into slide indices, through presentation.xml's sldId list and its
 * relationships file. bulletFor and hasBullets report only entries that have both a character and
 * a family.
 */
#include "platform/office/pptx_symbol_fonts.h"

#include "platform/office/character_fonts.h"
#include "platform/office/symbol_codes.h"
#include "platform/office/symbol_families.h"
#include "platform/office/zip_parts.h"

#include <QByteArrayView>

#include <algorithm>

namespace slidevane {

namespace {

// The parts whose text the office draws on the slides.
bool drawnPart(const QByteArray& name) {
    // Relationship files end in .rels, so they never count as drawn.
    if (!name.endsWith(".xml")) return false;
    return name.startsWith("ppt/slides/") || name.startsWith("ppt/slideLayouts/") ||
           name.startsWith("ppt/slideMasters/") || name == "ppt/presentation.xml";
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first character of an XML attribute's value, its references resolved; 0 when there is
// none.
char32_t firstCharacter(QByteArrayView value) {
    if (value.isEmpty()) return 0;
    if (value.startsWith('&')) {
        // For example, "&#x2022;" gives the name "#x2022" and the code 0x2022, and "&amp;" gives
        // '&'. An unparsable code, a code above 0x10FFFF, a missing ';' or an unknown entity gives
        // 0.
        const qsizetype end = value.indexOf(';');
        if (end < 0) return 0;
        const QByteArrayView name = value.sliced(1, end - 1);
        if (name.startsWith('#')) {
            bool ok = false;
            const uint code = name.startsWith("#x") || name.startsWith("#X")
                                  ? name.sliced(2).toUInt(&ok, 16)
                                  : name.sliced(1).toUInt(&ok, 10);
            return ok && code <= 0x10FFFF ? char32_t(code) : 0;
        }
        if (name == "amp") return U'&';
        if (name == "lt") return U'<';
        if (name == "gt") return U'>';
        if (name == "quot") return U'"';
        if (name == "apos") return U'\'';
        return 0;
    }
    // At most four bytes are decoded, which is as long as one UTF-8 sequence can be; for example,
    // the bytes E2 80 A2 give U+2022.
    const QString text = QString::fromUtf8(value.first(std::min<qsizetype>(value.size(), 4)));
    return text.isEmpty() ? 0 : text.toUcs4().value(0);
}

// The value of the attribute `name` in the element's tag `tag` (raw, quotes taken off).
QByteArrayView attribute(QByteArrayView tag, QByteArrayView name) {
    // The name must have a blank right before it and '=' right after it, so "char" matches neither
    // "xchar" nor "char2". A match at 0 is skipped because nothing precedes it.
    for (qsizetype at = tag.indexOf(name); at > 0; at = tag.indexOf(name, at + 1)) {
        const qsizetype quote = at + name.size() + 1;
        if (!blank(tag[at - 1]) || quote >= tag.size() || tag[at + name.size()] != '=') continue;
        const char mark = tag[quote];
        if (mark != '"' && mark != '\'') continue;
        const qsizetype end = tag.indexOf(mark, quote + 1);
        // An opening quote that never closes gives an empty value.
        if (end < 0) return {};
        return tag.sliced(quote + 1, end - quote - 1);
    }
    return {};
}

// The element's name without its namespace prefix.
QByteArrayView localName(QByteArrayView tag) {
    qsizetype end = 0;
    while (end < tag.size() && !blank(tag[end]) && tag[end] != '/' && tag[end] != '>') ++end;
    const QByteArrayView name = tag.first(end);
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// A symbol font's own code rather than a Unicode character: the office's import keeps those.
bool ownCode(char32_t c) {
    return c <= 0xFF || (c >= 0xF000 && c <= 0xF0FF);
}

// The values of the attribute `name` of each element `element` in `xml`, in order.
QList<QByteArrayView> attributes(QByteArrayView xml, QByteArrayView element, QByteArrayView name) {
    QList<QByteArrayView> values;
    for (qsizetype open = xml.indexOf('<'); open >= 0; open = xml.indexOf('<', open + 1)) {
        const qsizetype close = xml.indexOf('>', open);
        if (close < 0) break;
        const QByteArrayView tag = xml.sliced(open + 1, close - open - 1);
        if (localName(tag) == element) values << attribute(tag, name);
    }
    return values;
}

// The slides' parts in the deck's order (the office's draw pages); empty when it cannot be read.
QList<QByteArray> slideOrder(const ZipParts& zip) {
    const std::optional<QByteArray> deck =
        zip.read("ppt/presentation.xml", PptxSymbolFonts::kMaxPart);
    const std::optional<QByteArray> links =
        zip.read("ppt/_rels/presentation.xml.rels", PptxSymbolFonts::kMaxPart);
    if (!deck || !links) return {};
    QHash<QByteArrayView, QByteArrayView> targets;
    const QList<QByteArrayView> ids = attributes(*links, "Relationship", "Id");
    const QList<QByteArrayView> paths = attributes(*links, "Relationship", "Target");
    // Ids and targets are paired by their position in the file.
    for (qsizetype i = 0; i < ids.size() && i < paths.size(); ++i) targets.insert(ids[i], paths[i]);
    QList<QByteArray> order;
    for (const QByteArrayView id : attributes(*deck, "sldId", "r:id")) {
        const QByteArrayView target = targets.value(id);
        // A single id without a target makes the whole order unreadable, and then every slide is
        // walked.
        if (target.isEmpty()) return {};
        // For example, the target "slides/slide2.xml" becomes "ppt/slides/slide2.xml", and
        // "/ppt/slides/slide2.xml" loses its leading slash.
        order << (target.startsWith('/') ? target.sliced(1).toByteArray()
                                         : "ppt/" + target.toByteArray());
    }
    return order;
}

}  // namespace

PptxSymbolFonts PptxSymbolFonts::read(const QByteArray& path) {
    PptxSymbolFonts fonts;
    const ZipParts zip(path);
    // Each read is capped both by kMaxPart and by what is left of kMaxParts.
    qint64 left = kMaxParts;
    QSet<QByteArray> asking;
    bool othersAsk = false;
    for (const QByteArray& name : zip.names()) {
        if (!drawnPart(name)) continue;
        const std::optional<QByteArray> xml = zip.read(name, std::min(left, kMaxPart));
        // A part that cannot be read, or too large a deck: ask nothing of it.
        if (!xml) return {};
        left -= xml->size();
        // A part that asks for nothing neither narrows the slides nor marks the others.
        if (!fonts.addPart(*xml)) continue;
        // Only slide parts can narrow the walk to single slides; a layout, a master or
        // presentation.xml makes every slide walked.
        if (name.startsWith("ppt/slides/"))
            asking.insert(name);
        else
            othersAsk = true;
    }
    fonts.chooseFonts();
    fonts.chooseSlides(zip, asking, othersAsk);
    return fonts;
}

void PptxSymbolFonts::chooseSlides(const ZipParts& zip, const QSet<QByteArray>& asking,
                                   bool othersAsk) {
    if (othersAsk) return;
    const QList<QByteArray> order = slideOrder(zip);
    if (order.isEmpty()) return;
    // The index is the slide's position in the sldId list, hidden slides included.
    allSlides_ = false;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (asking.contains(order[i])) slides_.insert(int(i));
}

bool PptxSymbolFonts::addPart(const QByteArray& xml) {
    bool runs = false;
    bool bullets = false;
    // The symbol font the paragraph properties being read set for their bullets, if any.
    QString symbolBullets;
    const QByteArrayView all(xml);
    for (qsizetype open = all.indexOf('<'); open >= 0; open = all.indexOf('<', open + 1)) {
        const qsizetype close = all.indexOf('>', open);
        if (close < 0) break;
        const QByteArrayView tag = all.sliced(open + 1, close - open - 1);
        const bool ending = tag.startsWith('/');
        const QByteArrayView name = localName(ending ? tag.sliced(1) : tag);
        // Any paragraph-properties element, opening or closing (pPr, lvl1pPr, defPPr and the
        // like), resets the bullet font. A buFont therefore applies only to a buChar within the
        // same properties.
        if (name.endsWith("pPr") || name.endsWith("PPr")) {
            symbolBullets.clear();
        } else if (!ending && name == "buChar") {
            const char32_t c = firstCharacter(attribute(tag, "char"));
            // Bullets in a font that is not a symbol font, and bullets without a character, are
            // passed over.
            if (!symbolBullets.isEmpty() && c != 0) {
                // A code the office would draw as a box is drawn as its Unicode character.
                const char32_t drawn = ownCode(c) ? CharacterOfSymbolCode(symbolBullets, c) : c;
                if (drawn != 0) {
                    addBullet(symbolBullets, c, drawn);
                    bullets = true;
                } else {
                    // This clears the key to no character, including any earlier Unicode bullet
                    // with the same low byte, so bulletFor gives nothing for it.
                    bullets_[key(symbolBullets, c)] = {};
                }
            }
        } else if (!ending) {
            const QByteArrayView face = attribute(tag, "typeface");
            if (face.isEmpty()) continue;
            QByteArray family = face.toByteArray();
            // Only "&amp;" is unescaped in the family name.
            family.replace("&amp;", "&");
            const QString text = QString::fromUtf8(family);
            const bool symbol = IsSymbolFamily(text);
            // Any other element with a typeface counts as text set in that font.
            if (name == "buFont")
                symbolBullets = symbol ? text : QString();
            else
                runs = runs || symbol;
        }
    }
    // runs_ accumulates over every part, while the return value concerns this part alone.
    runs_ = runs_ || runs;
    return runs || bullets;
}

QString PptxSymbolFonts::key(const QString& family, char32_t character) {
    // For example, " Wingdings " with U+F0A7 gives "wingdings/167", and U+00A7 gives the same key.
    return family.trimmed().toLower() + QLatin1Char('/') + QString::number(character & 0xFF);
}

void PptxSymbolFonts::addBullet(const QString& family, char32_t code, char32_t character) {
    const QString at = key(family, code);
    const auto found = bullets_.constFind(at);
    if (found == bullets_.constEnd())
        bullets_.insert(at, {character, {}});
    else if (found->character != character)
        bullets_[at] = {};
}

void PptxSymbolFonts::chooseFonts() {
    for (Bullet& bullet : bullets_)
        if (bullet.character != 0 && bullet.family.isEmpty())
            bullet.family = FamilyWithCharacter(bullet.character);
}

bool PptxSymbolFonts::hasBullets() const {
    return std::any_of(bullets_.begin(), bullets_.end(), [](const Bullet& bullet) {
        return bullet.character != 0 && !bullet.family.isEmpty();
    });
}

const PptxSymbolFonts::Bullet* PptxSymbolFonts::bulletFor(const QString& family,
                                                          char16_t code) const {
    // Codes outside 0–0xFF and U+F000–F0FF never have an entry.
    if (!ownCode(code)) return nullptr;
    const auto found = bullets_.constFind(key(family, code));
    if (found == bullets_.constEnd() || found->character == 0 || found->family.isEmpty())
        return nullptr;
    return &*found;
}

}  // namespace slidevane
