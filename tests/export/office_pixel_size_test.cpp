// Sizes in pixels through the real office: every save option, as JPEG and PNG, with a width, a
// height and a box, on 4:3 and 16:9 pages, writes images of exactly the size asked, and a PNG
// holds the pixels the office drew at that size.
#include "export/image_format.h"
#include "export/save_options.h"
#include "support/deck_fixtures.h"
#include "support/image_compare.h"
#include "support/page_shapes_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// Height in pixels of the background strip below a top-to-bottom join.
constexpr int kStackStrip = 3;

struct SizeCase {
    const char* deck;
    SlideSize asked;
    QSize pixels;  // of every slide's image
};

// 10 x 7.5 and 10 x 5.625 inch pages; odd sizes round to the nearest pixel.
const SizeCase kSizeCases[] = {
    {"four-by-three", SlideSize::InPixels(320, 0), {320, 240}},
    {"four-by-three", SlideSize::InPixels(0, 200), {267, 200}},  // 266.67
    {"four-by-three", SlideSize::InPixels(500, 300), {400, 300}},
    {"four-by-three", SlideSize::InPixels(301, 500), {301, 226}},  // 225.75
    {"wide", SlideSize::InPixels(333, 0), {333, 187}},             // 187.31
    {"wide", SlideSize::InPixels(0, 99), {176, 99}},
    {"wide", SlideSize::InPixels(500, 300), {500, 281}},  // 281.25
    {"wide", SlideSize::InPixels(640, 360), {640, 360}},
};

class OfficePixelSize : public PageShapesFixture {
  protected:
    QString image(const QString& path, const QString& suffix, const ImageFormat& format) const {
        return folder + QFileInfo(path).completeBaseName() + suffix + format.extension();
    }
    void emptyFolder() {
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
    }
};

TEST_F(OfficePixelSize, EverySaveOptionAndFormatWritesTheSizeAsked) {
    for (const SizeCase& c : kSizeCases) {
        const qsizetype d = deckIndex(c.deck);
        ASSERT_GE(d, 0);
        const QString& path = paths->at(d);
        const int slides = int((*designs)[d].second.slides.size());
        engine.setSlideSize(c.asked);
        for (const ImageKind kind : ImageFormat::Kinds()) {
            const ImageFormat format(kind, ImageFormat::kDefaultQuality, c.asked);
            const QByteArray decoded = kind == ImageKind::Png ? "png" : "jpeg";
            SCOPED_TRACE(std::string(c.deck) + ", " + c.asked.describe().toStdString() + ", " +
                         format.displayName().toStdString());
            powerpoint.beginJob(format);

            emptyFolder();
            SaveFile(powerpoint, SaveOption::EachSlide, path, 0);
            for (int k = 1; k <= slides; ++k)
                EXPECT_EQ(
                    ReadImageOfKind(image(path, QStringLiteral("_Slide%1").arg(k), format), decoded)
                        .size(),
                    c.pixels)
                    << k;
            emptyFolder();
            SaveFile(powerpoint, SaveOption::FirstSlide, path, 0);
            SaveFile(powerpoint, SaveOption::SecondSlide, path, 0);
            SaveFile(powerpoint, SaveOption::XSlide, path, qint16(slides));
            for (const int k : {1, 2, slides})
                EXPECT_EQ(
                    ReadImageOfKind(image(path, QStringLiteral("_Slide%1").arg(k), format), decoded)
                        .size(),
                    c.pixels)
                    << k;

            // Joined, every slide has the size asked.
            for (const qint16 joinLayout : {qint16(1), qint16(2)}) {
                SCOPED_TRACE(joinLayout);
                layout = joinLayout;
                emptyFolder();
                SaveFile(powerpoint, SaveOption::AllSlidesAsOne, path, 0);
                const QSize joined =
                    ReadImageOfKind(image(path, QString(), format), decoded).size();
                EXPECT_EQ(joined,
                          joinLayout == 1
                              ? QSize(c.pixels.width(), c.pixels.height() * slides + kStackStrip)
                              : QSize(c.pixels.width() * slides, c.pixels.height()));
            }
            EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();
        }
    }
}

// PNG keeps what the office drew at the size asked: the picture the engine had the office draw,
// pixel for pixel, and the office's own conversion of the slide at that size within 60 dB.
TEST_F(OfficePixelSize, PngHoldsTheOfficesDrawingAtTheSizeAsked) {
    const SizeCase cases[] = {kSizeCases[0], kSizeCases[6]};
    for (const SizeCase& c : cases) {
        const qsizetype d = deckIndex(c.deck);
        const auto& [name, design] = (*designs)[d];
        const QString& path = paths->at(d);
        const int slides = int(design.slides.size());
        SCOPED_TRACE(name.toStdString() + ", " + c.asked.describe().toStdString());
        // The office's own drawing of each slide at that size, by its command-line conversion.
        QList<std::pair<QString, DeckDesign>> singles;
        for (int k = 0; k < slides; ++k)
            singles.append(
                {QStringLiteral("%1 %2").arg(name).arg(k + 1), referenceDeck(design, k)});
        const QString referenceFolder = work->filePath(QStringLiteral("reference ") + name);
        const QStringList references =
            drawFirstPages(DeckBuilder().buildMany(referenceFolder, singles, DeckFormat::Pptx),
                           c.pixels, referenceFolder + QStringLiteral("/drawn"));
        ASSERT_EQ(references.size(), slides);

        const ImageFormat format(ImageKind::Png, ImageFormat::kDefaultQuality, c.asked);
        engine.setSlideSize(c.asked);
        powerpoint.beginJob(format);
        emptyFolder();
        for (int k = 1; k <= slides; ++k) {
            SCOPED_TRACE(k);
            SaveFile(powerpoint, SaveOption::XSlide, path, qint16(k));
            const QImage drawn = creator.picture().convertToFormat(QImage::Format_RGB32);
            const QImage png = ReadImageOfKind(
                image(path, QStringLiteral("_Slide%1").arg(k), format), QByteArray("png"));
            ASSERT_EQ(png.size(), c.pixels);
            EXPECT_EQ(drawn.size(), c.pixels);
            EXPECT_TRUE(png == drawn);
            const QImage reference(references[k - 1]);
            ASSERT_EQ(reference.size(), c.pixels);
            const double decibels = psnr(png, reference);
            std::printf("PSNR %s slide %d at %dx%d: %.1f dB\n", qPrintable(name), k,
                        c.pixels.width(), c.pixels.height(), decibels);
            EXPECT_GE(decibels, 60.0);
        }
        EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();
    }
}

}  // namespace
