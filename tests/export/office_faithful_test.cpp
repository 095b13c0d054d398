// Slide images through the real office against the office's own lossless drawing of the same
// pages at the same size, taken by its command-line conversion.
#include "support/deck_fixtures.h"
#include "support/image_compare.h"
#include "support/office_export_fixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// The PSNR floor for every comparison with the office's own drawing in this file.
constexpr double kAtLeastDecibels = 40.0;

// references[k] is the office's drawing of slide k + 1, made from a deck holding only that slide.
struct Deck {
    QString name;
    DeckDesign design;
    QString path;
    // The office's drawing of each slide, by the deck reduced to that slide.
    QStringList references;
};

// 96 pixels per inch, rounded: a 10 by 7.5 inch deck gives 960 by 720, and 10 by 5.625 gives 960
// by 540.
QSize pixelsOf(const DeckDesign& design) {
    return {qRound(design.inches.width() * 96), qRound(design.inches.height() * 96)};
}

// The far corner in inches maps to the first pixel outside the area. Because QRect built from two
// corners includes the bottom-right pixel, one is taken off each side, giving the inclusive
// rectangle.
QRect pixelRect(const QRectF& inches) {
    return QRect(toPixels(inches.topLeft()), toPixels(inches.bottomRight())).adjusted(0, 0, -1, -1);
}

class OfficeFaithfulDrawing : public OfficeExportFixture {
  protected:
    // Builds the decks and one single-slide deck per slide. The single decks are grouped by pixel
    // size, each group is drawn in one call, and every drawing is mapped back to its slide.
    static void SetUpTestSuite() {
        work = new QTemporaryDir;
        decks = new std::map<QString, Deck>;
        const QList<std::pair<QString, DeckDesign>> designs = {
            {QStringLiteral("Master"), deckWithMaster()},
            {QStringLiteral("Colours"), deckColouredText()},
            {QStringLiteral("Fine"), deckThinLinesSmallText()},
            {QStringLiteral("Four by three"), deck4x3()},
            {QStringLiteral("Wide"), deck16x9Hidden()},
        };
        DeckBuilder builder;
        const QString deckFolder = work->filePath(QStringLiteral("decks"));
        const QStringList paths = builder.buildMany(deckFolder, designs, DeckFormat::Pptx);
        // Every slide of every deck as a deck of its own, drawn by size.
        QList<std::pair<QString, DeckDesign>> singles;
        for (qsizetype d = 0; d < designs.size(); ++d) {
            const auto& [name, design] = designs[d];
            (*decks)[name] = Deck{name, design, paths[d], {}};
            for (int k = 0; k < design.slides.size(); ++k)
                singles.append(
                    {QStringLiteral("%1 %2").arg(name).arg(k + 1), referenceDeck(design, k)});
        }
        const QStringList singlePaths =
            builder.buildMany(work->filePath(QStringLiteral("singles")), singles, DeckFormat::Pptx);
        // Grouped by size because one drawFirstPages call takes one size. The key is a pair
        // because QSize has no ordering for std::map.
        std::map<std::pair<int, int>, QStringList> bySize;
        for (qsizetype i = 0; i < singles.size(); ++i) {
            const QSize size = pixelsOf(singles[i].second);
            bySize[{size.width(), size.height()}] << singlePaths[i];
        }
        std::map<QString, QString> drawn;
        for (const auto& [size, group] : bySize) {
            const QStringList pictures = drawFirstPages(group, QSize(size.first, size.second),
                                                        work->filePath(QStringLiteral("drawn")));
            for (qsizetype i = 0; i < group.size(); ++i) drawn[group[i]] = pictures[i];
        }
        // `next` walks singlePaths in the order the singles were appended, deck by deck and slide
        // by slide, so each reference lands on its own slide.
        qsizetype next = 0;
        for (const auto& [name, design] : designs)
            for (int k = 0; k < design.slides.size(); ++k)
                (*decks)[name].references << drawn[singlePaths[next++]];
    }
    static void TearDownTestSuite() {
        delete decks;
        delete work;
    }

    // The images of every slide of the deck, through the save job's per-slide export.
    QList<QImage> export_(const Deck& deck) {
        // Exports through the same per-slide path the save job uses. Any prompt counts as a
        // failure, and front() is read only when the check fails, that is, when messages is not
        // empty.
        powerpoint.SaveEachSlideAsImage(deck.path);
        EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();
        QList<QImage> images;
        // completeBaseName drops only the last extension, so "Four by three.pptx" gives "Four by
        // three".
        const QString base = QFileInfo(deck.path).completeBaseName();
        for (int k = 1; k <= deck.design.slides.size(); ++k)
            images << QImage(SlideFileName(folder, base, k, QStringLiteral(".jpg")));
        return images;
    }

    static QTemporaryDir* work;
    static std::map<QString, Deck>* decks;
};

QTemporaryDir* OfficeFaithfulDrawing::work = nullptr;
std::map<QString, Deck>* OfficeFaithfulDrawing::decks = nullptr;

// Every slide of every deck is compared whole against its reference. The printed values help to
// see how near the floor a slide is.
TEST_F(OfficeFaithfulDrawing, EverySlideMatchesTheOfficesOwnDrawingAtTheSameSize) {
    for (const auto& [name, deck] : *decks) {
        const QList<QImage> images = export_(deck);
        for (qsizetype k = 0; k < images.size(); ++k) {
            SCOPED_TRACE(QStringLiteral("%1, slide %2").arg(name).arg(k + 1).toStdString());
            const QImage reference(deck.references[k]);
            // Both images are first checked against the size computed from the design's inches, so
            // the PSNR compares pixels at the same scale.
            ASSERT_EQ(reference.size(), pixelsOf(deck.design));
            ASSERT_EQ(images[k].size(), reference.size());
            const double decibels = psnr(images[k], reference);
            std::printf("PSNR %-14s slide %lld: %.1f dB\n", qPrintable(name),
                        static_cast<long long>(k + 1), decibels);
            EXPECT_GE(decibels, kAtLeastDecibels);
        }
    }
}

TEST_F(OfficeFaithfulDrawing, TheMastersLogoRuleFooterAndSlideNumberAreOnEverySlide) {
    const Deck& deck = decks->at(QStringLiteral("Master"));
    const QList<QImage> images = export_(deck);
    // The logo is a 4 by 4 checkerboard: cells whose row plus column is even take the first
    // colour.
    const auto [first, second] = logoColours();
    const QRectF logo = logoRect(deck.design);
    const QRect number = pixelRect(slideNumberRect(deck.design));
    // The rule lies 0.9 inch above the bottom edge.
    const int ruleY = toPixels({0, deck.design.inches.height() - 0.9}).y();
    for (qsizetype k = 0; k < images.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const QImage& image = images[k];
        ASSERT_FALSE(image.isNull());
        // The logo's sixteen cells, each probed at its middle.
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Cell middles: column 0 sits at one eighth of the logo's width, column 3 at seven
                // eighths.
                const QPointF middle(logo.x() + logo.width() * (column + 0.5) / 4,
                                     logo.y() + logo.height() * (row + 0.5) / 4);
                const QColor expected = (row + column) % 2 == 0 ? first : second;
                EXPECT_TRUE(closeColour(image.pixelColor(toPixels(middle)), expected, 10))
                    << "logo cell " << row << "," << column;
            }
        }
        // The rule runs across the slide.
        for (double x : {1.0, 5.0, 9.0}) {
            const QColor onRule = image.pixelColor(toPixels({x, 0}).x(), ruleY);
            // A wider tolerance of 40 than for the logo cells.
            EXPECT_TRUE(closeColour(onRule, QColor(0x20, 0x40, 0x80), 40)) << "rule at " << x;
        }
        // The slide number is this slide's, drawn as the office draws that number there.
        const QImage reference(deck.references[k]);
        // Only the slide number's region is compared with the reference, at the same floor.
        EXPECT_GE(psnr(image, reference, number), kAtLeastDecibels);
        if (k > 0) {
            // Neighbouring slides' number regions must differ, below 30 dB, so a number repeated
            // on every slide fails.
            EXPECT_LT(psnr(image, images[k - 1], number), 30.0);
        }
        // Date and footer text: dark strokes where the fields are.
        for (const QRectF& field : {QRectF(0.5, 6.8, 2.5, 0.5), QRectF(3.5, 6.8, 3.0, 0.5)}) {
            const QRect r = pixelRect(field);
            int darkest = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            EXPECT_LT(darkest, 120);
        }
    }
}

}  // namespace
