/*
 * Makes test decks and unusual files for tests. flatOdfXml turns a DeckDesign into a flat ODF
 * presentation. DeckBuilder either writes that XML directly, or has one office run convert a batch
 * of decks. It caches the results under a hash of the XML and copies them to the requested paths.
 * The remaining functions supply ready-made designs, the rectangles and probe pixels that tests
 * check rendered slides against, and first-page drawings made by the office. They also write
 * hand-built zip, wave and byte files.
 */
#include "support/deck_fixtures.h"

#include "platform/office/office_engine.h"
#include "platform/office_command_line.h"
#include "support/stored_zip.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace slidevane::fixtures {

namespace {

// Bump when the XML writer changes in a way its text does not show.
constexpr char kCacheVersion[] = "deck-fixtures-1";
// Five minutes for one office run, which may convert several decks at once.
constexpr int kConvertTimeoutMs = 300000;
// An exit code that runOfficeConversion treats as the office asking to be started again, for up to
// three runs in all.
constexpr int kRestartRequested = 81;

// Lengths in the XML are inches with four decimals: 2.5 becomes 2.5000in.
QString inches(double value) {
    return QString::number(value, 'f', 4) + QStringLiteral("in");
}

// The four svg position and size attributes of a rectangle in inches, ready to drop into an
// element's attribute list.
QString geometry(const QRectF& r) {
    return QStringLiteral(R"(svg:x="%1" svg:y="%2" svg:width="%3" svg:height="%4")")
        .arg(inches(r.x()), inches(r.y()), inches(r.width()), inches(r.height()));
}

// An automatic graphic style with a solid `fill` and no outline, shadow or padding. Callers pass a
// name unused elsewhere in the document.
QString graphicStyle(const QString& name, const QColor& fill) {
    return QStringLiteral(
               R"(<style:style style:name="%1" style:family="graphic"><style:graphic-properties )"
               R"(draw:stroke="none" draw:fill="solid" draw:fill-color="%2" draw:shadow="hidden" )"
               R"(draw:textarea-vertical-align="top" fo:padding="0in"/></style:style>)")
        .arg(name, fill.name());
}

// A picture made here: a gradient with a few shapes, different for every seed.
QByteArray pictureBase64(int seed) {
    QImage image(240, 180, QImage::Format_RGB32);
    // The seed fixes every random choice, so the same seed draws the same picture, and a deck's
    // XML and cache key stay the same from run to run.
    QRandomGenerator random(static_cast<quint32>(seed) * 7919u + 17u);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 180);
    gradient.setColorAt(0, QColor::fromHsv(random.bounded(360), 160, 230));
    gradient.setColorAt(1, QColor::fromHsv(random.bounded(360), 200, 120));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 220, 240));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(240), random.bounded(180)),
                            10 + random.bounded(40), 10 + random.bounded(40));
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Base64 text, so the picture can sit inside office:binary-data.
    return png.toBase64();
}

// A noisy photograph-like picture of `pixels` (1200 x 900 unless told), as base64 JPEG: what
// makes a deck heavy to load and draw.
QByteArray photoBase64(int seed, QSize pixels = {1200, 900}) {
    const int width = pixels.width(), height = pixels.height();
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed) * 6007u + 5u);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 220));
    gradient.setColorAt(1, QColor::fromHsv(random.bounded(360), 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    // Ellipses grow with the width in whole steps of 1200 pixels: a width of 2400 doubles them,
    // while 1000 keeps a scale of 1.
    const int scale = std::max(1, width / 1200);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 200, 140));
        painter.drawEllipse(QPoint(random.bounded(width), random.bounded(height)),
                            scale * (20 + random.bounded(160)), scale * (20 + random.bounded(160)));
    }
    painter.end();
    // A larger picture goes without the noise, so that its deck stays small on disk while the
    // office holds as much of it decoded.
    for (int y = 0; y < (scale == 1 ? image.height() : 0); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The same offset, from -12 to 12, goes to all three channels of a pixel, clamped to
            // 0..255.
            const int noise = static_cast<int>(random.bounded(25)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + noise, 255), qBound(0, qGreen(c) + noise, 255),
                           qBound(0, qBlue(c) + noise, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return jpeg.toBase64();
}

QString tableElement(const QRectF& where, const QList<QStringList>& rows) {
    QString columns;
    // The first row decides the number of columns. An empty list gives a table with neither
    // columns nor rows.
    const qsizetype columnCount = rows.isEmpty() ? 0 : rows.first().size();
    for (qsizetype c = 0; c < columnCount; ++c) columns += QStringLiteral("<table:table-column/>");
    QString body;
    for (const QStringList& row : rows) {
        body += QStringLiteral("<table:table-row>");
        for (const QString& cell : row)
            body += QStringLiteral("<table:table-cell><text:p>%1</text:p></table:table-cell>")
                        .arg(cell.toHtmlEscaped());
        body += QStringLiteral("</table:table-row>");
    }
    // The frame declares the table namespace itself, because the document template's root element
    // does not declare it.
    return QStringLiteral(
               R"(<draw:frame xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
               R"(draw:layer="layout" %1><table:table table:use-first-row-styles="true">%2%3)"
               R"(</table:table></draw:frame>)")
        .arg(geometry(where), columns, body);
}

// A bar chart embedded inline as a chart document with its own data table.
QString chartElement(const QRectF& where, const QList<double>& values) {
    // One data row per value, labelled Item 1, Item 2 and so on. Each value goes into both
    // office:value and the cell's text.
    QString rows;
    for (qsizetype i = 0; i < values.size(); ++i)
        rows += QStringLiteral(R"(<table:table-row><table:table-cell office:value-type="string">)"
                               R"(<text:p>Item %1</text:p></table:table-cell><table:table-cell )"
                               R"(office:value-type="float" office:value="%2"><text:p>%2</text:p>)"
                               R"(</table:table-cell></table:table-row>)")
                    .arg(i + 1)
                    .arg(values[i]);
    // Row 1 of the local table is the header, so the values sit in rows 2 to size+1. Six values
    // give the ranges A1:B7, A2:A7 and B2:B7.
    const qsizetype last = values.size() + 1;
    // The chart is an office document of its own inside draw:object, sized to the frame.
    // data-source-has-labels marks the first row and column as labels rather than data.
    return QStringLiteral(
               R"(<draw:frame draw:layer="layout" %1><draw:object><office:document )"
               R"(xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" )"
               R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
               R"(office:mimetype="application/vnd.oasis.opendocument.chart" office:version="1.3">)"
               R"(<office:body><office:chart><chart:chart chart:class="chart:bar" )"
               R"(svg:width="%2" svg:height="%3"><chart:plot-area )"
               R"(table:cell-range-address="local-table.$A$1:.$B$%4" )"
               R"(chart:data-source-has-labels="both"><chart:axis chart:dimension="x" )"
               R"(chart:name="primary-x"><chart:categories )"
               R"(table:cell-range-address="local-table.$A$2:.$A$%4"/></chart:axis>)"
               R"(<chart:axis chart:dimension="y" chart:name="primary-y"><chart:grid )"
               R"(chart:class="major"/></chart:axis><chart:series )"
               R"(chart:values-cell-range-address="local-table.$B$2:.$B$%4" )"
               R"(chart:label-cell-address="local-table.$B$1" chart:class="chart:bar"/>)"
               R"(</chart:plot-area><table:table table:name="local-table">)"
               R"(<table:table-header-columns><table:table-column/></table:table-header-columns>)"
               R"(<table:table-columns><table:table-column/></table:table-columns>)"
               R"(<table:table-header-rows><table:table-row><table:table-cell><text:p/>)"
               R"(</table:table-cell><table:table-cell office:value-type="string"><text:p>Value)"
               R"(</text:p></table:table-cell></table:table-row></table:table-header-rows>)"
               R"(<table:table-rows>%5</table:table-rows></table:table></chart:chart>)"
               R"(</office:chart></office:body></office:document></draw:object></draw:frame>)")
        .arg(geometry(where), inches(where.width()), inches(where.height()), QString::number(last),
             rows);
}

// The master's logo: a 4 x 4 checkerboard, crisp at any size the office scales it to.
QByteArray logoBase64() {
    // Each 16-pixel square swaps colour with its neighbours. Pixel (20, 5) lies in square (1, 0),
    // whose sum is odd, so it gets the second colour. The colours come from logoColours so that
    // tests can look for them.
    const auto [first, second] = logoColours();
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ((x / 16 + y / 16) % 2 == 0 ? first : second).rgb());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

// A stroke-only graphic style for lines `points` wide; a width of 0 is written as 0.00pt.
QString lineStyle(const QString& name, const QColor& colour, double points) {
    return QStringLiteral(
               R"(<style:style style:name="%1" style:family="graphic"><style:graphic-properties )"
               R"(draw:stroke="solid" svg:stroke-width="%2pt" svg:stroke-color="%3" )"
               R"(draw:fill="none" draw:shadow="hidden"/></style:style>)")
        .arg(name, QString::number(points, 'f', 2), colour.name());
}

// A straight line between the inch coordinates of `inchesLine`, on `layer`, drawn with `style`.
QString lineElement(const QString& style, const QString& layer, const QLineF& inchesLine) {
    return QStringLiteral(R"(<draw:line draw:style-name="%1" draw:layer="%2" svg:x1="%3" )"
                          R"(svg:y1="%4" svg:x2="%5" svg:y2="%6"/>)")
        .arg(style, layer, inches(inchesLine.x1()), inches(inchesLine.y1()),
             inches(inchesLine.x2()), inches(inchesLine.y2()));
}

// The date and footer frames start 0.7 inch above the bottom edge, at y 6.8 on a 7.5-inch deck.
QRectF dateRect(const DeckDesign& deck) {
    return {0.5, deck.inches.height() - 0.7, 2.5, 0.5};
}
QRectF footerRect(const DeckDesign& deck) {
    return {3.5, deck.inches.height() - 0.7, 3.0, 0.5};
}

// `inner` goes in unescaped, so callers pass either markup or text they have already escaped. An
// empty class leaves the frame without presentation:class.
QString masterFrame(const QString& placeholderClass, const QRectF& where, const QString& inner) {
    const QString kind = placeholderClass.isEmpty()
                             ? QString()
                             : QStringLiteral(R"(presentation:class="%1" )").arg(placeholderClass);
    return QStringLiteral(R"(<draw:frame %1draw:style-name="grText" )"
                          R"(draw:layer="backgroundobjects" %2><draw:text-box><text:p>)"
                          R"(<text:span text:style-name="TM">%3</text:span></text:p>)"
                          R"(</draw:text-box></draw:frame>)")
        .arg(kind, geometry(where), inner);
}

// The master page's objects.
QString masterContent(const DeckDesign& deck) {
    // Only the parts that the master enables are written, in the order logo, rule, date, footer,
    // number.
    const MasterDesign& master = deck.master;
    QString content;
    // The logo goes at logoRect, the same rectangle that tests read back.
    if (master.logo) {
        content += QStringLiteral(R"(<draw:frame draw:style-name="grPicture" )"
                                  R"(draw:layer="backgroundobjects" %1><draw:image>)"
                                  R"(<office:binary-data>%2</office:binary-data></draw:image>)"
                                  R"(</draw:frame>)")
                       .arg(geometry(logoRect(deck)), QString::fromLatin1(logoBase64()));
    }
    if (master.rule) {
        // The rule runs across the slide 0.9 inch above the bottom, inset 0.5 inch at each side.
        const double y = deck.inches.height() - 0.9;
        content += lineElement(QStringLiteral("grRule"), QStringLiteral("backgroundobjects"),
                               QLineF(0.5, y, deck.inches.width() - 0.5, y));
    }
    if (!master.date.isEmpty())
        content += masterFrame(QStringLiteral("date-time"), dateRect(deck),
                               QStringLiteral("<presentation:date-time/>"));
    if (!master.footer.isEmpty())
        content += masterFrame(QStringLiteral("footer"), footerRect(deck),
                               QStringLiteral("<presentation:footer/>"));
    // Fixed number text, when given, replaces the live page-number field. referenceDeck uses it so
    // that a slide drawn alone still shows its number from the full deck.
    if (!master.slideNumberAsText.isEmpty()) {
        content +=
            masterFrame(QString(), slideNumberRect(deck), master.slideNumberAsText.toHtmlEscaped());
    } else if (master.slideNumber) {
        content +=
            masterFrame(QStringLiteral("page-number"), slideNumberRect(deck),
                        QStringLiteral("<text:page-number>&lt;number&gt;</text:page-number>"));
    }
    return content;
}

// The title and body boxes depend only on the deck size. The body is 35 per cent of the deck's
// height, which is 2.625 inches on a 7.5-inch deck.
QRectF titleFrame(const DeckDesign& deck) {
    return {0.5, 0.25, deck.inches.width() - 1.0, 0.9};
}
QRectF bodyFrame(const DeckDesign& deck) {
    return {0.5, 1.2, deck.inches.width() - 1.0, deck.inches.height() * 0.35};
}

QString textFrame(const QRectF& where, const QString& text, const QString& paragraphStyle,
                  const QString& spanStyle, const QString& placeholderClass = {}) {
    QString paragraphs;
    // Each line of `text` becomes a paragraph of its own; an empty text still gives one empty
    // paragraph.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        paragraphs += QStringLiteral(R"(<text:p text:style-name="%1"><text:span )"
                                     R"(text:style-name="%2">%3</text:span></text:p>)")
                          .arg(paragraphStyle, spanStyle, line.toHtmlEscaped());
    }
    // A placeholder class also brings in the prTitle presentation style. The leading space lets it
    // follow the geometry directly in the attribute list.
    const QString kind = placeholderClass.isEmpty()
                             ? QString()
                             : QStringLiteral(R"( presentation:style-name="prTitle" )"
                                              R"(presentation:class="%1")")
                                   .arg(placeholderClass);
    return QStringLiteral(R"(<draw:frame draw:style-name="grText" draw:layer="layout" %1%3>)"
                          R"(<draw:text-box>%2</draw:text-box></draw:frame>)")
        .arg(geometry(where), paragraphs, kind);
}

// Whatever the test's environment holds, the office runs with the svp plugin, its temporary files
// inside the work folder and the C.UTF-8 locale.
QProcessEnvironment officeEnvironment(const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// The --convert-to target: an extension, then the office filter name after the colon. Fodp never
// reaches the office from buildMany, which writes flat XML itself.
QString filterFor(DeckFormat format) {
    switch (format) {
        case DeckFormat::Pptx:
            return QStringLiteral("pptx:Impress MS PowerPoint 2007 XML");
        case DeckFormat::Ppt:
            return QStringLiteral("ppt:MS PowerPoint 97");
        case DeckFormat::Odp:
            return QStringLiteral("odp:impress8");
        case DeckFormat::Fodp:
            break;
    }
    return QStringLiteral("fodp");
}

// Converts `inputs` with one office run to `filter`; the results land in `work`.
void runOfficeConversion(const QString& work, const QStringList& inputs, const QString& filter) {
    const QString program = FindOfficeProgram();
    if (program.isEmpty()) throw std::runtime_error("LibreOffice (soffice.bin) was not found");
    // The office's profile and temporary files live inside `work`, so each conversion folder has
    // its own.
    QDir(work).mkpath(QStringLiteral("tmp"));
    QStringList arguments = OfficeCommandLine(work + QStringLiteral("/profile"));
    arguments += QStringList{
        QStringLiteral("--convert-to"),
        filter,
        QStringLiteral("--outdir"),
        work,
    };
    arguments += inputs;
    // A run that exits with 81 starts again with the same arguments, for up to three runs. A
    // timeout throws after the process is killed, and any other failure throws at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess office;
        office.setProcessEnvironment(officeEnvironment(work + QStringLiteral("/tmp")));
        // Merged output lets the error message carry whatever the office printed on either
        // channel.
        office.setProcessChannelMode(QProcess::MergedChannels);
        office.start(program, arguments);
        if (!office.waitForFinished(kConvertTimeoutMs)) {
            office.kill();
            office.waitForFinished();
            throw std::runtime_error("the office did not finish converting the fixture decks");
        }
        if (office.exitStatus() == QProcess::NormalExit && office.exitCode() == kRestartRequested)
            continue;
        if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0) {
            throw std::runtime_error("the office failed to convert the fixture decks: " +
                                     office.readAll().toStdString());
        }
        return;
    }
    throw std::runtime_error("the office kept asking to be restarted");
}

// Converts the flat ODF files in `work` with one office run; the results land beside them.
void convertWithOffice(const QString& work, const QStringList& inputs, DeckFormat format) {
    runOfficeConversion(work, inputs, filterFor(format));
}

// QFile::copy does not overwrite an existing file, so the old one is removed first. Whatever the
// cached file's modes, the copy gets owner read-write plus read for group and others.
void copyReplacing(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy a fixture deck to " + to.toStdString());
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

}  // namespace

QString extensionOf(DeckFormat format) {
    switch (format) {
        case DeckFormat::Fodp:
            return QStringLiteral(".fodp");
        case DeckFormat::Odp:
            return QStringLiteral(".odp");
        case DeckFormat::Pptx:
            return QStringLiteral(".pptx");
        case DeckFormat::Ppt:
            return QStringLiteral(".ppt");
    }
    return {};
}

// Builds the styles and pages in one pass over the slides, then drops them into the document
// template at the end. Every generated style name carries the slide number or the deck-wide shape
// counter, so no two names clash.
QByteArray flatOdfXml(const DeckDesign& design) {
    QString styles;
    QString pages;
    // Counts graphic styles across the whole deck, giving gs1, gs2 and so on in the order in which
    // shapes, lines and boxes appear.
    int shapeStyles = 0;
    const MasterDesign& master = design.master;
    QString declarations;
    QString pageDeclarations;
    QString headerFooterFlags;
    // The footer and date are declared once for the document, and every page refers to them by
    // name. Their display flags join each page's style so the master's fields show.
    if (!master.footer.isEmpty()) {
        declarations += QStringLiteral(R"(<presentation:footer-decl presentation:name="ftr1">%1)"
                                       R"(</presentation:footer-decl>)")
                            .arg(master.footer.toHtmlEscaped());
        pageDeclarations += QStringLiteral(R"( presentation:use-footer-name="ftr1")");
        headerFooterFlags += QStringLiteral(R"( presentation:display-footer="true")");
    }
    if (!master.date.isEmpty()) {
        declarations +=
            QStringLiteral(R"(<presentation:date-time-decl presentation:name="dtd1" )"
                           R"(presentation:source="fixed">%1</presentation:date-time-decl>)")
                .arg(master.date.toHtmlEscaped());
        pageDeclarations += QStringLiteral(R"( presentation:use-date-time-name="dtd1")");
        headerFooterFlags += QStringLiteral(R"( presentation:display-date-time="true")");
    }
    if (master.slideNumber)
        headerFooterFlags += QStringLiteral(R"( presentation:display-page-number="true")");
    for (qsizetype i = 0; i < design.slides.size(); ++i) {
        const SlideDesign& slide = design.slides[i];
        // Page styles are dp1, dp2 and so on; a hidden slide gets visibility hidden here.
        const QString pageStyle = QStringLiteral("dp%1").arg(i + 1);
        styles +=
            QStringLiteral(R"(<style:style style:name="%1" style:family="drawing-page">)"
                           R"(<style:drawing-page-properties draw:background-size="full" )"
                           R"(draw:fill="solid" draw:fill-color="%2" presentation:visibility="%3" )"
                           R"(presentation:background-visible="true" )"
                           R"(presentation:background-objects-visible="true"%4/></style:style>)")
                .arg(pageStyle, slide.background.name(),
                     slide.hidden ? QStringLiteral("hidden") : QStringLiteral("visible"),
                     headerFooterFlags);
        // Text of its own colour or size gets styles of its own; the rest share T1 and T2.
        QString titleStyle = QStringLiteral("T1");
        QString bodyStyle = QStringLiteral("T2");
        // A slide gets its own T1s and T2s styles only when it sets a text colour, or a body size
        // other than T2's 18 points. The third slide with a 14-point body gets T1s3 and T2s3.
        if (slide.textColour.isValid() || slide.bodyPoints != 18.0) {
            const QString colour =
                slide.textColour.isValid() ? slide.textColour.name() : QStringLiteral("#202020");
            titleStyle = QStringLiteral("T1s%1").arg(i + 1);
            bodyStyle = QStringLiteral("T2s%1").arg(i + 1);
            styles +=
                QStringLiteral(
                    R"(<style:style style:name="%1" style:family="text"><style:text-properties )"
                    R"(fo:font-size="32pt" fo:font-weight="bold" fo:color="%3" )"
                    R"(style:font-name="Liberation Sans"/></style:style>)"
                    R"(<style:style style:name="%2" style:family="text"><style:text-properties )"
                    R"(fo:font-size="%4pt" fo:color="%3" )"
                    R"(style:font-name="Liberation Sans"/></style:style>)")
                    .arg(titleStyle, bodyStyle, colour, QString::number(slide.bodyPoints, 'f', 1));
        }
        QString content;
        // Each font line is a frame of its own. Its span style names the font family directly, set
        // alike for Western, Asian and complex text.
        for (qsizetype n = 0; n < slide.fontLines.size(); ++n) {
            const FontLineDesign& line = slide.fontLines[n];
            // Span names are Tf, the slide number, x, then the line's index: the second line of
            // slide 1 gets Tf1x1.
            const QString span = QStringLiteral("Tf%1x%2").arg(i + 1).arg(n);
            const QString family = QStringLiteral("'%1'").arg(line.font).toHtmlEscaped();
            styles +=
                QStringLiteral(
                    R"(<style:style style:name="%1" style:family="text"><style:text-properties )"
                    R"(fo:font-size="%2pt" fo:color="#000000" fo:font-family="%3" )"
                    R"(style:font-family-asian="%3" style:font-family-complex="%3"/>)"
                    R"(</style:style>)")
                    .arg(span, QString::number(line.points, 'f', 1), family);
            QString paragraph = QStringLiteral(R"(<text:p><text:span text:style-name="%1">%2)"
                                               R"(</text:span></text:p>)")
                                    .arg(span, line.text.toHtmlEscaped());
            // A bullet wraps the paragraph in a one-item list with a list style of its own.
            // bulletIsSymbol adds the x-symbol font charset to the bullet's text properties.
            if (!line.bullet.isEmpty()) {
                const QString list = QStringLiteral("Lf%1x%2").arg(i + 1).arg(n);
                styles +=
                    QStringLiteral(
                        R"(<text:list-style style:name="%1"><text:list-level-style-bullet )"
                        R"(text:level="1" text:bullet-char="%2"><style:list-level-properties )"
                        R"(text:space-before="0in" text:min-label-width="0.5in"/>)"
                        R"(<style:text-properties fo:font-family="%3" %4fo:font-size="100%"/>)"
                        R"(</text:list-level-style-bullet></text:list-style>)")
                        .arg(list, line.bullet.toHtmlEscaped(),
                             QStringLiteral("'%1'").arg(line.bulletFont).toHtmlEscaped(),
                             line.bulletIsSymbol
                                 ? QStringLiteral(R"(style:font-charset="x-symbol" )")
                                 : QString());
                paragraph = QStringLiteral(R"(<text:list text:style-name="%1"><text:list-item>)"
                                           R"(%2</text:list-item></text:list>)")
                                .arg(list, paragraph);
            }
            content += QStringLiteral(R"(<draw:frame draw:style-name="grText" draw:layer="layout" )"
                                      R"(%1><draw:text-box>%2</draw:text-box></draw:frame>)")
                           .arg(geometry(line.inches), paragraph);
        }
        for (const ShapeDesign& shape : slide.shapes) {
            // Shapes, then lines, then the box each take the next gsN name from the deck-wide
            // counter.
            const QString style = QStringLiteral("gs%1").arg(++shapeStyles);
            styles += graphicStyle(style, shape.colour);
            // Any kind other than Ellipse is written as a rectangle.
            const QString element = shape.kind == ShapeDesign::Kind::Ellipse
                                        ? QStringLiteral("draw:ellipse")
                                        : QStringLiteral("draw:rect");
            content += QStringLiteral(R"(<%1 draw:style-name="%2" draw:layer="layout" %3/>)")
                           .arg(element, style, geometry(shape.inches));
        }
        for (const LineDesign& line : slide.lines) {
            const QString style = QStringLiteral("gs%1").arg(++shapeStyles);
            styles += lineStyle(style, line.colour, line.points);
            content += lineElement(style, QStringLiteral("layout"), line.inches);
        }
        if (!slide.box.isEmpty()) {
            const QString style = QStringLiteral("gs%1").arg(++shapeStyles);
            styles += graphicStyle(style, slide.boxColour);
            content += QStringLiteral(R"(<draw:rect draw:style-name="%1" draw:layer="layout" %2/>)")
                           .arg(style, geometry(slide.box));
        }
        // The picture's seed is the background's RGB value plus ten times the picture's x, so a
        // picture at x 0.5 adds 5.
        if (!slide.picture.isEmpty()) {
            content +=
                QStringLiteral(R"(<draw:frame draw:style-name="grPicture" draw:layer="layout" %1>)"
                               R"(<draw:image><office:binary-data>%2</office:binary-data>)"
                               R"(</draw:image></draw:frame>)")
                    .arg(geometry(slide.picture),
                         // Seeded by what the slide shows, not by its place, so that a slide
                         // keeps its picture in a deck of its own.
                         QString::fromLatin1(
                             pictureBase64(static_cast<int>(slide.background.rgb() & 0xffffff) +
                                           qRound(slide.picture.x() * 10))));
        }
        // The photo is seeded by the background alone, and photoPixels sets its size.
        if (!slide.photo.isEmpty()) {
            content +=
                QStringLiteral(R"(<draw:frame draw:style-name="grPicture" draw:layer="layout" %1>)"
                               R"(<draw:image><office:binary-data>%2</office:binary-data>)"
                               R"(</draw:image></draw:frame>)")
                    .arg(geometry(slide.photo),
                         QString::fromLatin1(
                             photoBase64(static_cast<int>(slide.background.rgb() & 0xffffff),
                                         slide.photoPixels)));
        }
        // A linked picture carries only the URL in xlink:href, with no binary data inside the
        // deck.
        if (!slide.linkedPicture.isEmpty()) {
            content +=
                QStringLiteral(R"(<draw:frame draw:style-name="grPicture" draw:layer="layout" %1>)"
                               R"(<draw:image xlink:href="%2" xlink:type="simple" )"
                               R"(xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>)")
                    .arg(geometry(slide.linkedPicture), slide.linkedPictureUrl.toHtmlEscaped());
        }
        // The link goes in a 0.6-inch-high frame just below the body frame, with the URL as both
        // its target and its text.
        if (!slide.hyperlinkUrl.isEmpty()) {
            const QRectF body = bodyFrame(design);
            content += QStringLiteral(
                           R"(<draw:frame draw:style-name="grText" draw:layer="layout" %1>)"
                           R"(<draw:text-box><text:p><text:a xlink:type="simple" )"
                           R"(xlink:href="%2">%2</text:a></text:p></draw:text-box></draw:frame>)")
                           .arg(geometry({body.x(), body.bottom(), body.width(), 0.6}),
                                slide.hyperlinkUrl.toHtmlEscaped());
        }
        // A table and a chart are written only when their rows or values are given.
        if (!slide.tableRows.isEmpty()) content += tableElement(slide.table, slide.tableRows);
        if (!slide.chartValues.isEmpty()) content += chartElement(slide.chart, slide.chartValues);
        // Title and body are written after the shapes and pictures, so they come later in the
        // page's drawing order.
        if (!slide.title.isEmpty())
            content += textFrame(titleFrame(design), slide.title, QStringLiteral("P1"), titleStyle,
                                 slide.titlePlaceholder ? QStringLiteral("title") : QString());
        if (!slide.body.isEmpty())
            content += textFrame(bodyFrame(design), slide.body, QStringLiteral("P2"), bodyStyle);
        // A title placeholder whose text box is empty, marked presentation:placeholder true.
        if (!slide.emptyTitlePlaceholder.isEmpty()) {
            content +=
                QStringLiteral(
                    R"(<draw:frame presentation:style-name="prTitle" draw:layer="layout" %1 )"
                    R"(presentation:class="title" presentation:placeholder="true">)"
                    R"(<draw:text-box/></draw:frame>)")
                    .arg(geometry(slide.emptyTitlePlaceholder));
        }
        // Notes go in a fixed 6.5 by 4 inch frame at (1, 5) inside presentation:notes, with the
        // notes placeholder class.
        if (!slide.notes.isEmpty()) {
            content += QStringLiteral("<presentation:notes>") +
                       textFrame({1.0, 5.0, 6.5, 4.0}, slide.notes, QStringLiteral("P2"),
                                 QStringLiteral("T2"), QStringLiteral("notes")) +
                       QStringLiteral("</presentation:notes>");
        }
        // Every page uses the single master named Default below, plus the footer and date names
        // from the declarations.
        pages += QStringLiteral(R"(<draw:page draw:name="Slide %1" draw:style-name="%2" )"
                                R"(draw:master-page-name="Default"%4>%3</draw:page>)")
                     .arg(QString::number(i + 1), pageStyle, content, pageDeclarations);
    }

    // %1 and %2 set the page size, %3 holds the generated automatic styles and %5 the master's
    // objects. %6 places the declarations ahead of %4, the pages.
    const QString xml =
        QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
            R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
            R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
            R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
            R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
            R"(xmlns:xlink="http://www.w3.org/1999/xlink" )"
            R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
            R"(xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" )"
            R"(office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:font-face-decls><style:font-face style:name="Liberation Sans" )"
            R"(svg:font-family="'Liberation Sans'" style:font-family-generic="swiss" )"
            R"(style:font-pitch="variable"/></office:font-face-decls>
<office:styles>
<style:style style:name="standard" style:family="graphic"><style:graphic-properties )"
            R"(draw:stroke="none" draw:fill="none"/><style:text-properties )"
            R"(style:font-name="Liberation Sans" fo:font-size="18pt"/></style:style>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0in" )"
            R"(fo:margin-bottom="0in" fo:margin-left="0in" fo:margin-right="0in" )"
            R"(fo:page-width="%1" fo:page-height="%2" style:print-orientation="landscape"/>)"
            R"(</style:page-layout>
<style:style style:name="dpMaster" style:family="drawing-page"><style:drawing-page-properties )"
            R"(draw:background-size="full" draw:fill="solid" draw:fill-color="#ffffff"/></style:style>
<style:style style:name="grText" style:family="graphic"><style:graphic-properties )"
            R"(draw:stroke="none" draw:fill="none" draw:textarea-vertical-align="top" )"
            R"(draw:auto-grow-height="false" fo:padding="0in"/></style:style>
<style:style style:name="grPicture" style:family="graphic"><style:graphic-properties )"
            R"(draw:stroke="none" draw:fill="none"/></style:style>
<style:style style:name="prTitle" style:family="presentation"><style:graphic-properties )"
            R"(draw:stroke="none" draw:fill="none"/><style:text-properties )"
            R"(fo:font-size="40pt" fo:color="#000000"/></style:style>
<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties )"
            R"(fo:text-align="start"/></style:style>
<style:style style:name="P2" style:family="paragraph"><style:paragraph-properties )"
            R"(fo:text-align="start" fo:margin-bottom="0.05in"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-size="32pt" )"
            R"(fo:font-weight="bold" fo:color="#1a1a1a" style:font-name="Liberation Sans"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-size="18pt" )"
            R"(fo:color="#202020" style:font-name="Liberation Sans"/></style:style>
<style:style style:name="TM" style:family="text"><style:text-properties fo:font-size="14pt" )"
            R"(fo:color="#303030" style:font-name="Liberation Sans"/></style:style>
<style:style style:name="grRule" style:family="graphic"><style:graphic-properties )"
            R"(draw:stroke="solid" svg:stroke-width="2.00pt" svg:stroke-color="#204080" )"
            R"(draw:fill="none"/></style:style>
%3
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1" )"
            R"(draw:style-name="dpMaster">%5</style:master-page></office:master-styles>
<office:body><office:presentation>%6%4</office:presentation></office:body>
</office:document>
)")
            .arg(inches(design.inches.width()), inches(design.inches.height()), styles, pages,
                 masterContent(design), declarations);
    return xml.toUtf8();
}

// An empty folder means a shared cache under the system temporary folder, so test programs reuse
// each other's conversions.
DeckBuilder::DeckBuilder(QString cacheFolder) : cacheFolder_(std::move(cacheFolder)) {
    if (cacheFolder_.isEmpty())
        cacheFolder_ = QDir::tempPath() + QStringLiteral("/slidevane-deck-cache");
    QDir().mkpath(cacheFolder_);
}

QString DeckBuilder::build(const QString& folder, const QString& baseName, const DeckDesign& design,
                           DeckFormat format) {
    return buildMany(folder, {{baseName, design}}, format).first();
}

QStringList DeckBuilder::buildMany(const QString& folder,
                                   const QList<std::pair<QString, DeckDesign>>& baseNamesAndDesigns,
                                   DeckFormat format) {
    QDir().mkpath(folder);
    const QString extension = extensionOf(format);
    QStringList paths;
    QStringList cached;
    QList<QByteArray> xmls;
    // The cache key is the SHA-1 hash of the XML, kCacheVersion and the extension. The same design
    // in another format, or after a change of version, therefore converts again.
    for (const auto& [baseName, design] : baseNamesAndDesigns) {
        paths << QDir(folder).filePath(baseName + extension);
        xmls << flatOdfXml(design);
        const QByteArray key =
            QCryptographicHash::hash(xmls.last() + kCacheVersion + extension.toUtf8(),
                                     QCryptographicHash::Sha1)
                .toHex();
        cached << QDir(cacheFolder_).filePath(QString::fromLatin1(key) + extension);
    }

    // Flat ODF needs no office: the XML goes straight to the requested paths, and the cache is not
    // used.
    if (format == DeckFormat::Fodp) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QFile file(paths[i]);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(xmls[i]) != xmls[i].size())
                throw std::runtime_error("cannot write " + paths[i].toStdString());
        }
        return paths;
    }

    // The marker in the folder name keeps this office from being taken for the user's own.
    QTemporaryDir work(cacheFolder_ + QStringLiteral("/slidevane-office-convert-XXXXXX"));
    if (!work.isValid()) throw std::runtime_error("cannot make a conversion folder");
    QStringList inputs;
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // A non-empty cached file counts as done; a missing or empty one is converted again.
        if (QFileInfo(cached[i]).size() > 0) continue;
        const QString input =
            work.filePath(QFileInfo(cached[i]).completeBaseName() + QStringLiteral(".fodp"));
        // Two designs with the same XML share one key, so the office converts them once and both
        // paths get the result.
        if (inputs.contains(input)) continue;
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(xmls[i]) != xmls[i].size())
            throw std::runtime_error("cannot write " + input.toStdString());
        inputs << input;
        pending << i;
    }
    if (!inputs.isEmpty()) {
        // All pending decks go through one office run.
        convertWithOffice(work.path(), inputs, format);
        for (const qsizetype i : pending) {
            // The office names its output after the input, so the result is the hash name with the
            // target extension.
            const QString produced =
                work.filePath(QFileInfo(cached[i]).completeBaseName() + extension);
            if (QFileInfo(produced).size() == 0)
                throw std::runtime_error("the office produced no " + produced.toStdString());
            // Renaming within the cache folder is atomic, so other test programs never see
            // half a file.
            QFile::remove(cached[i]);
            // A failed rename still passes when a non-empty file stands at the cached path, such
            // as one another test program placed there between the remove and the rename.
            if (!QFile::rename(produced, cached[i]) && QFileInfo(cached[i]).size() == 0)
                throw std::runtime_error("cannot cache " + cached[i].toStdString());
        }
    }
    // Every requested path gets a fresh copy from the cache, whether it was converted now or
    // earlier.
    for (qsizetype i = 0; i < paths.size(); ++i) copyReplacing(cached[i], paths[i]);
    return paths;
}

QString buildDeck(const QString& folder, const QString& baseName, const DeckDesign& design,
                  DeckFormat format) {
    // A fresh builder using the default shared cache.
    return DeckBuilder().build(folder, baseName, design, format);
}

DeckDesign deck4x3() {
    DeckDesign deck;
    deck.inches = {10.0, 7.5};
    SlideDesign first;
    first.background = QColor(0xff, 0xe4, 0xe1);
    first.box = {1.0, 1.0, 2.0, 1.5};
    first.boxColour = QColor(0xd0, 0x10, 0x10);
    first.title = QStringLiteral("Quarterly figures");
    SlideDesign second;
    second.background = QColor(0xe0, 0xf5, 0xe0);
    second.box = {5.5, 3.0, 3.0, 2.0};
    second.boxColour = QColor(0x10, 0x30, 0xc0);
    second.body = QStringLiteral("Growth in every region\nCosts held level");
    // Its prompt ("Click to add Title") would show over the background.
    second.emptyTitlePlaceholder = {0.5, 0.25, 9.0, 1.0};
    SlideDesign third;
    third.background = QColor(0xff, 0xf8, 0xc0);
    third.box = {3.0, 4.5, 4.0, 2.0};
    third.boxColour = QColor(0x10, 0x90, 0x30);
    third.picture = {0.5, 4.5, 2.0, 1.5};
    deck.slides = {first, second, third};
    return deck;
}

DeckDesign deck16x9Hidden() {
    DeckDesign deck;
    // 5.625 is 10 times 9 / 16, the 16:9 height for a 10-inch width.
    deck.inches = {10.0, 5.625};
    const QColor backgrounds[] = {QColor(0xe6, 0xf0, 0xff), QColor(0xff, 0xe8, 0xcc),
                                  QColor(0xf0, 0xe0, 0xff), QColor(0xe0, 0xff, 0xf8)};
    const QColor boxes[] = {QColor(0x80, 0x00, 0x80), QColor(0x00, 0x80, 0x80),
                            QColor(0xc0, 0x60, 0x00), QColor(0x20, 0x20, 0x20)};
    for (int i = 0; i < 4; ++i) {
        SlideDesign slide;
        slide.background = backgrounds[i];
        // The boxes step 2 inches right per slide, to x 1, 3, 5 and 7, so each slide's box is in a
        // different place.
        slide.box = {1.0 + 2.0 * i, 2.0, 1.5, 1.25};
        slide.boxColour = boxes[i];
        slide.title = QStringLiteral("Wide slide %1").arg(i + 1);
        // Only the third slide, at index 2, is hidden.
        slide.hidden = (i == 2);
        deck.slides << slide;
    }
    return deck;
}

DeckDesign oneSlideDeck() {
    DeckDesign deck;
    SlideDesign slide;
    slide.background = QColor(0xdd, 0xee, 0xff);
    slide.box = {4.0, 3.0, 2.0, 1.5};
    slide.boxColour = QColor(0xff, 0x80, 0x00);
    deck.slides << slide;
    return deck;
}

DeckDesign deckWithoutSlides() {
    // No slides at all; the XML still carries the page layout and the master.
    return DeckDesign{};
}

DeckDesign manySlidesDeck(int count) {
    DeckDesign deck;
    for (int k = 1; k <= count; ++k) {
        SlideDesign slide;
        // Hues step by 37 degrees and wrap around: slide 10 gets 370 mod 360, which is 10.
        slide.background = QColor::fromHsv((k * 37) % 360, 120, 230);
        slide.title = QStringLiteral("Slide %1").arg(k);
        deck.slides << slide;
    }
    return deck;
}

DeckDesign deckWithMaster() {
    DeckDesign deck;
    deck.inches = {10.0, 7.5};
    deck.master.logo = true;
    deck.master.rule = true;
    deck.master.date = QStringLiteral("1 March 2026");
    deck.master.footer = QStringLiteral("Harbour Lights Ltd");
    deck.master.slideNumber = true;
    const QColor backgrounds[] = {QColor(0xf0, 0xf4, 0xff), QColor(0xff, 0xff, 0xff),
                                  QColor(0xfd, 0xf3, 0xe0)};
    for (int i = 0; i < 3; ++i) {
        SlideDesign slide;
        slide.background = backgrounds[i];
        slide.title = QStringLiteral("Harbour report, part %1").arg(i + 1);
        // The body numbers 4, 7 and 10 tell the slides apart; only the middle slide has a picture.
        slide.body =
            QStringLiteral("Arrivals up by %1 per cent\nDredging finished on time").arg(4 + 3 * i);
        if (i == 1) slide.picture = {0.7, 3.9, 2.4, 1.8};
        deck.slides << slide;
    }
    return deck;
}

DeckDesign deckColouredText() {
    DeckDesign deck;
    deck.inches = {10.0, 5.625};
    // Three sets of background, text and box colours, one slide per set.
    const struct {
        QColor background, text, box;
    } pairs[] = {
        {QColor(0x10, 0x30, 0xa0), QColor(0xff, 0xe0, 0x20), QColor(0xe0, 0x20, 0x40)},
        {QColor(0x20, 0x90, 0x40), QColor(0xe8, 0x10, 0x60), QColor(0x30, 0x20, 0xd0)},
        {QColor(0xc0, 0x10, 0x20), QColor(0x30, 0xf0, 0xf0), QColor(0xff, 0xd0, 0x00)},
    };
    for (const auto& pair : pairs) {
        SlideDesign slide;
        slide.background = pair.background;
        slide.textColour = pair.text;
        slide.title = QStringLiteral("Colour on colour");
        slide.body = QStringLiteral("Small coloured words on a coloured ground\nmust stay crisp");
        // 14 points differs from T2's 18, so each slide gets text styles of its own even apart
        // from the colour.
        slide.bodyPoints = 14.0;
        slide.box = {6.5, 3.2, 2.0, 1.2};
        slide.boxColour = pair.box;
        deck.slides << slide;
    }
    return deck;
}

DeckDesign deckJapaneseAndSymbolBullets() {
    SlideDesign slide;
    // Three lines: Japanese text with no bullet, a bullet given as an ordinary character, and a
    // bullet given as a code point flagged with the symbol charset.
    slide.fontLines = {
        {{0.5, 0.5, 9.0, 1.0},
         QStringLiteral("日本語の文章です"),
         QStringLiteral("MS Gothic"),
         28.0,
         {},
         {},
         false},
        {{0.5, 2.0, 9.0, 1.0},
         QStringLiteral("A starred point"),
         QStringLiteral("Calibri"),
         28.0,
         QStringLiteral("✭"),
         QStringLiteral("Wingdings"),
         false},
        {{0.5, 3.5, 9.0, 1.0},
         QStringLiteral("A point as PowerPoint keeps it"),
         QStringLiteral("Calibri"),
         28.0,
         QString(QChar(0xF0AB)),
         QStringLiteral("Wingdings"),
         true},
    };
    // In order: the size in inches, the slides, and an empty master.
    return DeckDesign{{10.0, 7.5}, {slide}, {}};
}

// Index 0 sits at y 1.0 and index 1 at y 3.0, each 9 by 1 inch.
QRectF fontPairLine(int which) {
    return {0.5, 1.0 + 2.0 * which, 9.0, 1.0};
}

// One slide per pair, with the same sample text in each font, so tests can compare the two lines.
DeckDesign deckFontPairs(const QList<std::pair<QString, QString>>& fonts) {
    DeckDesign deck;
    for (const auto& [font, twin] : fonts) {
        SlideDesign slide;
        const QString text = QStringLiteral("The quick brown fox jumps 0123");
        slide.fontLines = {{fontPairLine(0), text, font, 28.0, {}, {}, false},
                           {fontPairLine(1), text, twin, 28.0, {}, {}, false}};
        deck.slides << slide;
    }
    return deck;
}

DeckDesign deckThinLinesSmallText() {
    DeckDesign deck;
    deck.inches = {10.0, 7.5};
    SlideDesign slide;
    slide.background = Qt::white;
    slide.title = QStringLiteral("Fine print");
    slide.body = QStringLiteral(
        "Terms apply to every sailing listed in the timetable\nFares include harbour dues "
        "and the passenger levy\nChildren under five travel free with an adult");
    slide.bodyPoints = 7.0;
    const QColor colours[] = {Qt::black, QColor(0xc0, 0x00, 0x00), QColor(0x00, 0x60, 0xc0),
                              QColor(0x00, 0x90, 0x20)};
    for (int i = 0; i < 12; ++i) {
        // Twelve lines step 0.25 inch down the slide. i mod 3 lowers the right end by 0, 0.1 or
        // 0.2 inch.
        const double y = 3.2 + 0.25 * i;
        slide.lines << LineDesign{QLineF(0.5, y, 9.5, y + 0.1 * (i % 3)), colours[i % 4],
                                  i < 4 ? 0.0 : 0.25 * (i % 4 + 1)};
    }
    for (int i = 0; i < 8; ++i) {
        const double x = 1.0 + 1.0 * i;
        // Eight 0.5 pt diagonals along the bottom of the slide, each 1 inch to the right of the
        // one before.
        slide.lines << LineDesign{QLineF(x, 6.3, x + 0.6, 7.2), colours[(i + 1) % 4], 0.5};
    }
    deck.slides << slide;
    return deck;
}

// A one-slide deck holding slide `index`, shown even when it was hidden, with the same size and
// master. A numbered master gets the number as fixed text, so it reads index+1 rather than 1.
DeckDesign referenceDeck(const DeckDesign& design, int index) {
    DeckDesign reference = design;
    SlideDesign slide = design.slides.at(index);
    slide.hidden = false;
    reference.slides = {slide};
    if (design.master.slideNumber) reference.master.slideNumberAsText = QString::number(index + 1);
    return reference;
}

// Shared with tests so they know where masterContent draws the logo and the number.
QRectF logoRect(const DeckDesign& design) {
    return {design.inches.width() - 1.4, 0.2, 1.2, 1.2};
}

QRectF slideNumberRect(const DeckDesign& design) {
    return {design.inches.width() - 2.0, design.inches.height() - 0.7, 1.5, 0.5};
}

std::pair<QColor, QColor> logoColours() {
    return {QColor(0xc8, 0x1e, 0x1e), QColor(0x1e, 0x3c, 0xc8)};
}

// Has one office run draw each deck as a PNG of `pixels` in `outFolder`, named after the deck's
// base name. The decks are first copied into a temporary folder under numbered names.
QStringList drawFirstPages(const QStringList& decks, QSize pixels, const QString& outFolder) {
    QDir().mkpath(outFolder);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/slidevane-office-reference-XXXXXX"));
    if (!work.isValid()) throw std::runtime_error("cannot make a drawing folder");
    // Copies under plain numbered names: the office names its output after the input.
    QStringList inputs;
    for (qsizetype i = 0; i < decks.size(); ++i) {
        // Names like deck0.pptx and deck1.odp keep each deck's suffix, and let the output be found
        // as deckN.png.
        const QString input =
            work.filePath(QStringLiteral("deck%1.").arg(i) + QFileInfo(decks[i]).suffix());
        if (!QFile::copy(decks[i], input))
            throw std::runtime_error("cannot copy " + decks[i].toStdString());
        inputs << input;
    }
    // PixelWidth and PixelHeight travel as filter options in the office's JSON form, asking for
    // pictures of `pixels`.
    const QString filter =
        QStringLiteral(R"(png:impress_png_Export:{"PixelWidth":{"type":"long","value":"%1"},)"
                       R"("PixelHeight":{"type":"long","value":"%2"}})")
            .arg(pixels.width())
            .arg(pixels.height());
    runOfficeConversion(work.path(), inputs, filter);
    QStringList pictures;
    for (qsizetype i = 0; i < decks.size(); ++i) {
        const QString produced = work.filePath(QStringLiteral("deck%1.png").arg(i));
        const QString kept = QDir(outFolder).filePath(QFileInfo(decks[i]).completeBaseName() +
                                                      QStringLiteral(".png"));
        QFile::remove(kept);
        // If the rename fails, a copy is tried before giving up.
        if (!QFile::rename(produced, kept) && !QFile::copy(produced, kept))
            throw std::runtime_error("the office drew no " + produced.toStdString());
        pictures << kept;
    }
    return pictures;
}

DeckDesign benchmarkDeck(int slideCount, int seed) {
    // The same seed gives the same deck. Even seeds give a 16:9 deck and odd seeds a 4:3 one.
    QRandomGenerator random(static_cast<quint32>(seed) * 104729u + 3u);
    DeckDesign deck;
    deck.inches = (seed % 2 == 0) ? QSizeF(10.0, 5.625) : QSizeF(10.0, 7.5);
    const double height = deck.inches.height();
    for (int i = 0; i < slideCount; ++i) {
        SlideDesign slide;
        slide.background = QColor::fromHsv(random.bounded(360), 20 + random.bounded(40), 245);
        slide.title = QStringLiteral("Deck %1, slide %2").arg(seed).arg(i + 1);
        slide.body = QStringLiteral(
                         "Point one about item %1\nA second, longer point with more words in "
                         "it\nThird: %2 per cent")
                         .arg(random.bounded(1000))
                         .arg(random.bounded(100));
        // The box, picture and shapes are placed relative to the bottom edge, so they fit both
        // heights.
        slide.box = {6.5, height - 2.2, 2.5, 1.5};
        slide.boxColour = QColor::fromHsv(random.bounded(360), 200, 200);
        slide.picture = {0.7, height - 2.4, 2.4, 1.8};
        for (int s = 0; s < 3; ++s) {
            ShapeDesign shape;
            shape.kind = (s % 2 == 0) ? ShapeDesign::Kind::Ellipse : ShapeDesign::Kind::Rectangle;
            // The shapes step 0.9 inch right from x 3.4, and the middle one sits 0.4 inch lower.
            shape.inches = {3.4 + s * 0.9, height - 2.0 + (s % 2) * 0.4, 0.8, 0.8};
            shape.colour = QColor::fromHsv(random.bounded(360), 180, 220);
            slide.shapes << shape;
        }
        deck.slides << slide;
    }
    return deck;
}

DeckDesign heavyBenchmarkDeck(int slideCount, int seed) {
    DeckDesign deck = benchmarkDeck(slideCount, seed);
    // A generator of its own leaves benchmarkDeck's draws untouched, so a heavy deck has the same
    // titles and colours as the plain deck with the same seed.
    QRandomGenerator random(static_cast<quint32>(seed) * 15485863u + 11u);
    const double height = deck.inches.height();
    for (qsizetype i = 0; i < deck.slides.size(); ++i) {
        SlideDesign& slide = deck.slides[i];
        slide.photo = {5.2, 1.5, 4.2, 3.15};
        // Every slide gains a photo. Slides 1, 4, 7 and so on swap their shapes, box and picture
        // for a five-column table. Slides 2, 5, 8 and so on swap their shapes and picture for a
        // six-bar chart with values from 1 to 20.
        if (i % 3 == 1) {
            slide.shapes.clear();
            slide.table = {0.7, height - 2.6, 8.6, 2.2};
            slide.tableRows = {{"Region", "Q1", "Q2", "Q3", "Q4"}};
            for (int r = 0; r < 4; ++r) {
                QStringList row{QStringLiteral("Region %1").arg(r + 1)};
                for (int c = 0; c < 4; ++c) row << QString::number(random.bounded(1000));
                slide.tableRows << row;
            }
            slide.box = {};
            slide.picture = {};
        } else if (i % 3 == 2) {
            slide.shapes.clear();
            slide.chart = {0.7, height - 3.0, 4.2, 2.7};
            for (int v = 0; v < 6; ++v) slide.chartValues << 1 + random.bounded(20);
            slide.picture = {};
        }
    }
    return deck;
}

DeckDesign bigPicturesDeck(int slideCount, QSize pixels, int seed) {
    DeckDesign deck;
    deck.inches = {10, 7.5};
    QRandomGenerator random(static_cast<quint32>(seed) * 7919u + 3u);
    for (int i = 0; i < slideCount; ++i) {
        SlideDesign slide;
        // The picture is seeded by the background: each slide has a colour of its own.
        slide.background =
            QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256));
        // The photo fills the whole 10 by 7.5 inch slide.
        slide.photo = {0, 0, 10, 7.5};
        slide.photoPixels = pixels;
        deck.slides.append(slide);
    }
    return deck;
}

// Rounds down: 2.5 inches at 96 dots per inch gives pixel 240.
QPoint toPixels(QPointF inches, double dotsPerInch) {
    return {static_cast<int>(std::floor(inches.x() * dotsPerInch)),
            static_cast<int>(std::floor(inches.y() * dotsPerInch))};
}

QPoint boxProbe(const SlideDesign& slide, double dotsPerInch) {
    return toPixels(slide.box.center(), dotsPerInch);
}

// Returns the first of six points near the corners and side middles whose 0.2-inch square misses
// every occupied rectangle, ignoring empty ones. If none is free, it returns the first point
// anyway.
QPoint backgroundProbe(const DeckDesign& deck, const SlideDesign& slide, double dotsPerInch) {
    const double w = deck.inches.width();
    const double h = deck.inches.height();
    QList<QRectF> taken{slide.box, slide.picture, slide.emptyTitlePlaceholder};
    if (!slide.title.isEmpty()) taken << titleFrame(deck);
    if (!slide.body.isEmpty()) taken << bodyFrame(deck);
    for (const ShapeDesign& shape : slide.shapes) taken << shape.inches;
    const QPointF candidates[] = {{w - 0.3, h - 0.3}, {0.3, h - 0.3},   {w - 0.3, 0.15},
                                  {0.15, 0.15},       {w / 2, h - 0.2}, {w - 0.2, h / 2}};
    for (const QPointF& candidate : candidates) {
        const QRectF around(candidate.x() - 0.1, candidate.y() - 0.1, 0.2, 0.2);
        bool free = true;
        for (const QRectF& rect : taken)
            free = free && (rect.isEmpty() || !rect.intersects(around));
        if (free) return toPixels(candidate, dotsPerInch);
    }
    return toPixels(candidates[0], dotsPerInch);
}

QString writeZeroByteFile(const QString& folder, const QString& fileName) {
    return writeTextFile(folder, fileName, QString());
}

// The same seed gives the same bytes.
QString writeRandomBytes(const QString& folder, const QString& fileName, int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) byte = static_cast<char>(random.bounded(256));
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != size)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QString writeTruncatedCopy(const QString& source, const QString& folder, const QString& fileName,
                           double fraction) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + source.toStdString());
    const QByteArray all = in.readAll();
    // The byte count is truncated: a fraction of 0.5 of 1001 bytes keeps 500.
    const QByteArray part = all.left(static_cast<qsizetype>(all.size() * fraction));
    const QString path = QDir(folder).filePath(fileName);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(part) != part.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

namespace {

// The table is built once, on the first call. The value is inverted on the way in and on the way
// out, so a result can be passed back in. Starting from 0 and running over a and then over b gives
// the same value as one call over a followed by b.
quint32 crc32Update(quint32 crc, const char* bytes, qint64 size) {
    static const auto table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    crc = ~crc;
    for (qint64 i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<quint8>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Bits in deflate's order: values from their lowest bit, Huffman codes from their highest.
class DeflateBits {
  public:
    // Appends the lowest `count` bits of `value`, lowest bit first, filling each byte from its
    // lowest bit upward; a full byte is flushed.
    void put(quint32 value, int count) {
        for (int i = 0; i < count; ++i) {
            if (value & (1u << i)) current_ |= static_cast<char>(1 << used_);
            if (++used_ == 8) flush();
        }
    }
    // Sends a code's `length` bits from the highest bit down.
    void code(quint32 code, int length) {
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1, 1);
    }
    // A symbol of the fixed Huffman code (RFC 1951, 3.2.6).
    void symbol(int value) {
        // A blank, literal 32, is 0x50 in 8 bits; the end-of-block symbol 256 is 0 in 7 bits;
        // length symbol 285 is 0xC5 in 8 bits.
        if (value < 144)
            code(0x30 + value, 8);
        else if (value < 256)
            code(0x190 + value - 144, 9);
        else if (value < 280)
            code(value - 256, 7);
        else
            code(0xC0 + value - 280, 8);
    }
    void literals(const QByteArray& text) {
        for (const char c : text) symbol(static_cast<quint8>(c));
    }
    // Pads the last byte with zero bits.
    QByteArray finish() {
        if (used_ > 0) flush();
        return bytes_;
    }

  private:
    void flush() {
        bytes_.append(current_);
        current_ = 0;
        used_ = 0;
    }
    QByteArray bytes_;
    char current_ = 0;
    int used_ = 0;
};

// One archive member: method 0 means stored and 8 means deflated. `packed` holds the bytes exactly
// as they lie in the archive.
struct ZipEntry {
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 unpacked = 0;
    QByteArray packed;
};

// The entries of a zip archive as they are packed; throws std::runtime_error on what is no zip.
QList<ZipEntry> readZipEntries(const QByteArray& zip, const QString& path) {
    const auto fail = [&path] {
        throw std::runtime_error("not a zip archive this fixture reads: " + path.toStdString());
    };
    const auto u16 = [&zip](qsizetype at) {
        return qFromLittleEndian<quint16>(zip.constData() + at);
    };
    const auto u32 = [&zip](qsizetype at) {
        return qFromLittleEndian<quint32>(zip.constData() + at);
    };
    // Takes the last end-of-directory signature, then reads the entry count at offset 10 and the
    // directory's offset at 16.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size()) fail();
    QList<ZipEntry> entries;
    qsizetype at = u32(end + 16);
    for (int i = 0; i < u16(end + 10); ++i) {
        // Each central entry must fit in the data and start with its signature.
        if (at + 46 > zip.size() || u32(at) != 0x02014b50) fail();
        ZipEntry entry;
        entry.method = u16(at + 10);
        entry.crc = u32(at + 16);
        const quint32 packedSize = u32(at + 20);
        entry.unpacked = u32(at + 24);
        const quint16 nameSize = u16(at + 28);
        entry.name = zip.mid(at + 46, nameSize);
        const qsizetype local = u32(at + 42);
        if (local + 30 > zip.size()) fail();
        // The data starts after the local header's 30 bytes plus its own name and extra field,
        // whose lengths are read from the local header.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        if (data + packedSize > zip.size()) fail();
        entry.packed = zip.mid(data, packedSize);
        entries.append(entry);
        // The next central entry follows this one's name, extra field and comment.
        at += 46 + nameSize + u16(at + 30) + u16(at + 32);
    }
    return entries;
}

// Writes each entry's local header and data, then the central directory pointing back at each
// local header, and finally the end record with the count, size and offset.
QByteArray zipArchive(const QList<ZipEntry>& entries) {
    QByteArray zip;
    QByteArray directory;
    const auto put16 = [](QByteArray& to, quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        to.append(bytes, 2);
    };
    const auto put32 = [](QByteArray& to, quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        to.append(bytes, 4);
    };
    for (const ZipEntry& entry : entries) {
        const auto offset = static_cast<quint32>(zip.size());
        // Version, flags, method, time, date, crc, sizes and the name's length: the same in
        // both headers.
        const auto common = [&](QByteArray& to) {
            put16(to, 20);
            put16(to, 0);
            put16(to, entry.method);
            put16(to, 0);
            put16(to, 0x21);  // 1 January 1980
            put32(to, entry.crc);
            put32(to, static_cast<quint32>(entry.packed.size()));
            put32(to, entry.unpacked);
            put16(to, static_cast<quint16>(entry.name.size()));
        };
        put32(zip, 0x04034b50);
        common(zip);
        // No extra field in the local header.
        put16(zip, 0);
        zip += entry.name;
        zip += entry.packed;
        put32(directory, 0x02014b50);
        put16(directory, 20);
        common(directory);
        for (int i = 0; i < 4; ++i) put16(directory, 0);  // extra, comment, disk, attributes
        put32(directory, 0);
        put32(directory, offset);
        directory += entry.name;
    }
    // The directory starts where the last entry's data ends.
    const auto start = static_cast<quint32>(zip.size());
    zip += directory;
    put32(zip, 0x06054b50);
    put32(zip, 0);
    put16(zip, static_cast<quint16>(entries.size()));
    put16(zip, static_cast<quint16>(entries.size()));
    put32(zip, static_cast<quint32>(directory.size()));
    put32(zip, start);
    put16(zip, 0);
    return zip;
}

}  // namespace

// Rewrites the first slide of `pptx` as a deflated member that unpacks to head, `blanks` spaces
// and tail, while taking only a few bits per 258 blanks. The other members are written back as
// they were packed.
QString writeSwollenDeck(const QString& pptx, const QString& folder, const QString& fileName,
                         qint64 blanks) {
    QFile in(pptx);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pptx.toStdString());
    QList<ZipEntry> entries = readZipEntries(in.readAll(), pptx);
    const QByteArray slideName = "ppt/slides/slide1.xml";
    const auto slide = std::find_if(entries.begin(), entries.end(),
                                    [&](const ZipEntry& entry) { return entry.name == slideName; });
    if (slide == entries.end()) throw std::runtime_error("no first slide in " + pptx.toStdString());

    const QByteArray head =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)";
    const QByteArray tail =
        R"(<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>)"
        R"(</p:nvGrpSpPr><p:grpSpPr/><p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/>)"
        R"(<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="914400" y="457200"/>)"
        R"(<a:ext cx="7315200" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>)"
        R"(</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Swollen)"
        R"(</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr>)"
        R"(<a:masterClrMapping/></p:clrMapOvr></p:sld>)";
    const qint64 size = head.size() + blanks + tail.size();
    // The unpacked size must fit the 32-bit size fields, and at least one blank is needed as the
    // source of the copies.
    if (blanks < 1 || size > 0xFFFFFFFFll)
        throw std::runtime_error("the blanks do not fit a zip entry");

    // One block of the fixed code: the blanks after the first are copies of the one before,
    // 258 at a time.
    DeflateBits bits;
    bits.put(1, 1);  // the last block
    bits.put(1, 2);  // fixed Huffman codes
    bits.literals(head);
    bits.symbol(' ');
    // For 1000 blanks: one literal, then 999 / 258 = 3 copies of 258, then 999 mod 258 = 225
    // literals. That makes 1 + 774 + 225 = 1000.
    const qint64 copies = (blanks - 1) / 258;
    for (qint64 i = 0; i < copies; ++i) {
        bits.symbol(285);  // a length of 258
        bits.code(0, 5);   // at a distance of 1
    }
    bits.literals(QByteArray(static_cast<qsizetype>((blanks - 1) % 258), ' '));
    bits.literals(tail);
    bits.symbol(256);  // the end of the block

    // The CRC covers the unpacked text. The blanks go through it in runs of 1 MiB, so no buffer
    // the size of `blanks` is ever made.
    quint32 crc = crc32Update(0, head.constData(), head.size());
    const QByteArray run(1 << 20, ' ');
    for (qint64 left = blanks; left > 0; left -= run.size())
        crc = crc32Update(crc, run.constData(), std::min<qint64>(left, run.size()));
    crc = crc32Update(crc, tail.constData(), tail.size());

    slide->method = 8;  // deflated
    slide->crc = crc;
    // The unpacked size was checked above to fit 32 bits.
    slide->unpacked = static_cast<quint32>(size);
    slide->packed = bits.finish();

    const QString path = QDir(folder).filePath(fileName);
    QFile out(path);
    const QByteArray zip = zipArchive(entries);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(zip) != zip.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray waveTone(int milliseconds) {
    constexpr quint32 kRate = 8000;
    // At 8000 samples a second, 500 ms gives 4000 samples and 8000 data bytes.
    const quint32 samples = kRate * static_cast<quint32>(milliseconds) / 1000;
    const quint32 dataBytes = samples * 2;
    QByteArray wave;
    const auto put = [&wave](auto value) {
        char bytes[sizeof(value)];
        qToLittleEndian(value, bytes);
        wave.append(bytes, sizeof(value));
    };
    wave += "RIFF";
    // The RIFF size counts everything after its own field: 36 header bytes plus the data, which is
    // 8036 for 500 ms.
    put(quint32{36} + dataBytes);
    wave += "WAVEfmt ";
    put(quint32{16});
    put(quint16{1});  // PCM
    put(quint16{1});  // mono
    put(kRate);
    // Byte rate and block size for 16-bit mono: 16000 bytes a second and 2 bytes per sample.
    put(kRate * 2);
    put(quint16{2});
    put(quint16{16});
    wave += "data";
    put(dataBytes);
    for (quint32 i = 0; i < samples; ++i)
        put(static_cast<qint16>(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate))));
    return wave;
}

// Builds an ODP package by hand. Its single slide holds a caption and a media plugin pointing at
// Media/tone.wav, which the manifest also lists.
QString writeDeckWithSound(const QString& folder, const QString& baseName) {
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
        R"(xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(office:version="1.3"><office:body><office:presentation>)"
        R"(<draw:page draw:name="Slide 1">)"
        R"(<draw:frame svg:x="1in" svg:y="0.5in" svg:width="8in" svg:height="1in">)"
        R"(<draw:text-box><text:p>A slide with a sound</text:p></draw:text-box>)"
        R"(</draw:frame>)"
        R"(<draw:frame svg:x="4in" svg:y="3in" svg:width="2in" svg:height="2in">)"
        R"(<draw:plugin xlink:href="Media/tone.wav" xlink:type="simple" )"
        R"(xlink:show="embed" xlink:actuate="onLoad" )"
        R"(draw:mime-type="application/vnd.sun.star.media">)"
        R"(<draw:param draw:name="Loop" draw:value="false"/>)"
        R"(</draw:plugin></draw:frame>)"
        R"(</draw:page></office:presentation></office:body>)"
        R"(</office:document-content>)";
    const QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" )"
        R"(manifest:version="1.3">)"
        R"(<manifest:file-entry manifest:full-path="/" )"
        R"(manifest:media-type="application/vnd.oasis.opendocument.presentation"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" )"
        R"(manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="Media/tone.wav" )"
        R"(manifest:media-type="audio/x-wav"/>)"
        R"(</manifest:manifest>)";
    // The mimetype entry is added first, ahead of the content, the sound and the manifest.
    StoredZip package;
    package.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.presentation");
    package.add(QStringLiteral("content.xml"), content);
    package.add(QStringLiteral("Media/tone.wav"), waveTone(500));
    package.add(QStringLiteral("META-INF/manifest.xml"), manifest);
    const QString path = QDir(folder).filePath(baseName + QStringLiteral(".odp"));
    package.write(path);
    return path;
}

QString writeTextFile(const QString& folder, const QString& fileName, const QString& text) {
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    // The text is stored as UTF-8; an empty text gives a zero-byte file.
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// Compares red, green and blue, each within `tolerance`, and ignores alpha. With a tolerance of 8,
// (100, 100, 100) matches (108, 95, 100).
bool closeColour(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

}  // namespace slidevane::fixtures
