/*
 * Keeps the program's font replacement table and writes it into the office profile's
 * registrymodifications.xcu as the office's own substitution settings. FontReplacementTable holds
 * each pairing with its remaining fields. FontReplacements reduces it to font and replacement
 * pairs, which both FontMatch and tableItems read, so what is predicted and what is written come
 * from one list. WriteFontReplacements removes every earlier line of the table from the file,
 * inserts freshly generated items before the closing tag, and saves the result whole.
 */
#include "platform/office/font_replacements.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace slidevane {

namespace {

// Both the generated items and the line filter in WriteFontReplacements key on this path, so
// changing it changes both together.
const QByteArray kTablePath = "/org.openoffice.Office.Common/Font/Substitution";

// Stands in for a profile that has no modifications file yet, so the same insertion path applies.
const QByteArray kEmptyModifications =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "</oor:items>\n";

// `name` goes in unescaped, so it must be a fixed literal. The value is HTML-escaped, so a font
// name containing & or < still yields valid XML.
QByteArray property(const char* name, const QString& value) {
    return QByteArray("<prop oor:name=\"") + name + "\" oor:op=\"fuse\"><value>" +
           value.toHtmlEscaped().toUtf8() + "</value></prop>";
}

// The table as the office writes it: one item a line.
QByteArray tableItems() {
    // The first item turns replacement on for the whole table.
    QByteArray items = "<item oor:path=\"" + kTablePath + "\">" +
                       property("Replacement", QStringLiteral("true")) + "</item>\n";
    // Nodes are named _0, _1 and so on, in table order, and written with replace. Because every
    // write begins from a file cleared of the old table, no earlier numbering survives.
    int index = 0;
    for (const auto& [font, replacement] : FontReplacements()) {
        // Each item ends in a newline so that it stands on a line of its own, which the line-wise
        // removal relies on.
        items += "<item oor:path=\"" + kTablePath + "/FontPairs\"><node oor:name=\"_" +
                 QByteArray::number(index++) + "\" oor:op=\"replace\">" +
                 property("Always", QStringLiteral("true")) +
                 property("OnScreenOnly", QStringLiteral("false")) + property("ReplaceFont", font) +
                 property("SubstituteFont", replacement) + "</node></item>\n";
    }
    return items;
}

}  // namespace

const QList<FontReplacement>& FontReplacementTable() {
    // Chosen by drawing each with its candidates and measuring the width of one pangram ("The
    // quick brown fox jumps over the lazy dog 0123456789") at 100 px: Carlito 2356, Liberation
    // Sans 2575, URW Gothic 2734, and DejaVu Sans, what the office draws a font it does not know
    // with, 2919. Wingdings and its kin need no entry: the office redraws their characters with
    // OpenSymbol itself.
    const QString segoe = QStringLiteral(
        "Segoe UI is a humanist sans of about Arial's widths: Liberation Sans, Arial's twin, "
        "keeps its lines; DejaVu Sans runs 13% wider");
    const QString calibriLike = QStringLiteral(
        "close to Calibri's widths, whose twin Carlito is; DejaVu Sans runs 24% wider and "
        "spills out of text boxes");
    // Static, so the table is built on the first call and shared by all later ones.
    static const QList<FontReplacement> table = {
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
         QStringLiteral("fonts-liberation2"), segoe},
        {QStringLiteral("Segoe UI Light"), QStringLiteral("Liberation Sans"),
         QStringLiteral("fonts-liberation2"), segoe},
        {QStringLiteral("Segoe UI Semilight"), QStringLiteral("Liberation Sans"),
         QStringLiteral("fonts-liberation2"), segoe},
        {QStringLiteral("Segoe UI Semibold"), QStringLiteral("Liberation Sans"),
         QStringLiteral("fonts-liberation2"), segoe},
        {QStringLiteral("Calibri Light"), QStringLiteral("Carlito"),
         QStringLiteral("fonts-crosextra-carlito"),
         QStringLiteral("Calibri's light weight, of Calibri's widths: Carlito, Calibri's twin; "
                        "DejaVu Sans runs 24% wider")},
        {QStringLiteral("Corbel"), QStringLiteral("Carlito"),
         QStringLiteral("fonts-crosextra-carlito"), QStringLiteral("Corbel is ") + calibriLike},
        {QStringLiteral("Candara"), QStringLiteral("Carlito"),
         QStringLiteral("fonts-crosextra-carlito"), QStringLiteral("Candara is ") + calibriLike},
        {QStringLiteral("Century Gothic"), QStringLiteral("URW Gothic"),
         QStringLiteral("fonts-urw-base35"),
         QStringLiteral("Century Gothic is drawn on Avant Garde's shapes and widths, as URW "
                        "Gothic is; DejaVu Sans runs 7% wider and looks nothing like it")},
        {QStringLiteral("Symbol"), QStringLiteral("OpenSymbol"), QStringLiteral("fonts-opensymbol"),
         QStringLiteral("fontconfig sends Symbol to Standard Symbols PS (same widths), which has "
                        "no glyph at the codes PowerPoint keeps (U+F0B7, its usual bullet, drew "
                        "nothing); OpenSymbol draws every code, as the office recodes them")},
    };
    return table;
}

// Copies out only font and replacement, keeping table order, so the node numbering in tableItems
// follows this list.
QList<std::pair<QString, QString>> FontReplacements() {
    QList<std::pair<QString, QString>> pairs;
    for (const FontReplacement& entry : FontReplacementTable())
        pairs.append({entry.font, entry.replacement});
    return pairs;
}

// Returns false and leaves the file as it was whenever it cannot be read, does not end in the
// expected closing tag, or cannot be saved.
bool WriteFontReplacements(const QString& profileFolder) {
    const QString folder = profileFolder + QStringLiteral("/user");
    const QString path = folder + QStringLiteral("/registrymodifications.xcu");
    QByteArray content = kEmptyModifications;
    QFile existing(path);
    // An existing file that cannot be opened ends the write, so a profile that may hold other
    // settings is never replaced by the skeleton.
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) return false;
        content = existing.readAll();
        existing.close();
    }
    // Works line by line: items the office wrote spanning several lines would escape the filter.
    QList<QByteArray> lines = content.split('\n');
    // Drops both the switch item (the exact path followed by a quote) and every FontPairs item
    // (the path followed by a slash), so repeated writes never pile up duplicates. A sibling path
    // that merely shares the prefix does not match either form.
    lines.removeIf([](const QByteArray& line) {
        return line.contains("oor:path=\"" + kTablePath + "\"") ||
               line.contains("oor:path=\"" + kTablePath + "/");
    });
    // The closing tag must stand alone on its line; with trailing spaces or a carriage return no
    // index is found.
    const qsizetype end = lines.indexOf("</oor:items>");
    if (end < 0) return false;  // not a file the office wrote; better left as it is
    // chopped(1) drops the last newline, because join supplies the separators. Example: items
    // "a\nb\n" go in as "a\nb", so the result reads a, b, then the closing tag, each on its own
    // line.
    lines.insert(end, tableItems().chopped(1));
    // Creates the user folder on a first run, when the profile does not exist yet.
    if (!QDir().mkpath(folder)) return false;
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the old file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(lines.join('\n'));
    return file.commit();
}

}  // namespace slidevane
