// PNG images through the real office: every save option gives the office's drawing of each
// slide, pixel for pixel, at the deck's own size in pixels, at 96 and at 150 dpi.
#include "export/image_format.h"
#include "export/save_options.h"
#include "support/deck_fixtures.h"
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

QSize pixelsAt(const DeckDesign& design, int dotsPerInch) {
    return {qRound(design.inches.width() * dotsPerInch),
            qRound(design.inches.height() * dotsPerInch)};
}

class OfficePng : public PageShapesFixture {
  protected:
    // The path an option writes for a deck: the output folder, the deck's name without its last
    // extension, the suffix, then ".png".
    QString image(const QString& path, const QString& suffix) const {
        return folder + QFileInfo(path).completeBaseName() + suffix + QStringLiteral(".png");
    }
};

TEST_F(OfficePng, EverySaveOptionGivesTheOfficesDrawingPixelForPixel) {
    // One job serves both resolutions; only the engine's slide size changes between them.
    powerpoint.beginJob(ImageFormat(ImageKind::Png));
    for (const int dotsPerInch : {96, 150}) {
        engine.setSlideSize(SlideSize::AtResolution(dotsPerInch));
        for (qsizetype d = 0; d < designs->size(); ++d) {
            const auto& [name, design] = (*designs)[d];
            const QString& path = paths->at(d);
            const QSize size = pixelsAt(design, dotsPerInch);
            const int slides = int(design.slides.size());
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(dotsPerInch) + " dpi");
            // The folder is emptied so that the listings below see only the files of this round.
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());

            // Each slide on its own: the file holds exactly the picture the office drew, the one
            // the JPEG path would have encoded.
            QList<QImage> drawn;
            // Each slide is saved alone first, and the picture the office just drew becomes the
            // reference for every later option.
            for (int k = 1; k <= slides; ++k) {
                SCOPED_TRACE(k);
                SaveFile(powerpoint, SaveOption::XSlide, path, qint16(k));
                // A slide that gave no file says why here.
                EXPECT_EQ(prompts.failureTexts(), QStringList());
                // This is read right after its own save, since the next save draws the next slide.
                const QImage office = creator.picture().convertToFormat(QImage::Format_RGB32);
                const QImage png =
                    ReadImageOfKind(image(path, QStringLiteral("_Slide%1").arg(k)), "png");
                ASSERT_EQ(office.size(), size);
                ASSERT_EQ(png.size(), size);
                EXPECT_TRUE(png == office);
                // drawn[k - 1] holds slide k.
                drawn << office;
            }
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());

            // These write only the first two slides' files, so they are checked against drawn[0]
            // and drawn[1].
            SaveFile(powerpoint, SaveOption::FirstSlide, path, 0);
            SaveFile(powerpoint, SaveOption::SecondSlide, path, 0);
            for (int k : {1, 2})
                EXPECT_TRUE(ReadImageOfKind(image(path, QStringLiteral("_Slide%1").arg(k)),
                                            "png") == drawn[k - 1])
                    << k;
            // The files of the single-slide saves stay in place, so the listing proves this save
            // writes exactly one file per slide under the same names, and nothing more.
            SaveFile(powerpoint, SaveOption::EachSlide, path, 0);
            QStringList expected;
            for (int k = 1; k <= slides; ++k) {
                expected << QFileInfo(image(path, QStringLiteral("_Slide%1").arg(k))).fileName();
                EXPECT_TRUE(ReadImageOfKind(image(path, QStringLiteral("_Slide%1").arg(k)),
                                            "png") == drawn[k - 1])
                    << k;
            }
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), expected);

            // Joined both ways: each slide's place holds its drawing unchanged.
            for (const qint16 joinLayout : {qint16(1), qint16(2)}) {
                SCOPED_TRACE(joinLayout);
                layout = joinLayout;
                QDir(out.path()).removeRecursively();
                QDir().mkpath(out.path());
                // The joined save writes one file named after the deck, with no slide suffix.
                SaveFile(powerpoint, SaveOption::AllSlidesAsOne, path, 0);
                EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
                          QStringList{QFileInfo(image(path, QString())).fileName()});
                const QImage joined = ReadImageOfKind(image(path, QString()), "png");
                const bool stacked = joinLayout == 1;
                // Top to bottom adds a 3-pixel strip below the slides; three slides of 960 x 720
                // would give 960 x 2163.
                EXPECT_EQ(joined.size(), stacked ? QSize(size.width(), size.height() * slides + 3)
                                                 : QSize(size.width() * slides, size.height()));
                for (int k = 0; k < slides; ++k) {
                    // Slide k starts k heights down, or k widths across; the strip after the last
                    // slide is not compared.
                    const QPoint at =
                        stacked ? QPoint(0, size.height() * k) : QPoint(size.width() * k, 0);
                    EXPECT_TRUE(joined.copy(QRect(at, size)) == drawn[k]) << k + 1;
                }
            }
            // The message is streamed only when the check fails, so front() is read only when
            // there is a message.
            EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();
        }
    }
}

}  // namespace
