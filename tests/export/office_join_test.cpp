// All slides as one image through the real office engine: the joined image must hold the very
// slides the per-slide export writes for the same deck.
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

struct Difference {
    int largest = 0;
    double mean = 0;
};

// Channel differences between `slide` and the same-sized region of `joined` at `at`, leaving
// out a border of `margin` pixels where JPEG's colour smoothing meets the neighbouring slide.
Difference compare(const QImage& joined, QPoint at, const QImage& slide, int margin) {
    Difference d;
    qint64 sum = 0, count = 0;
    for (int y = margin; y < slide.height() - margin; ++y)
        for (int x = margin; x < slide.width() - margin; ++x) {
            const QRgb a = joined.pixel(at.x() + x, at.y() + y), b = slide.pixel(x, y);
            for (int diff : {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))}) {
                d.largest = std::max(d.largest, diff);
                sum += diff;
                ++count;
            }
        }
    d.mean = count ? double(sum) / double(count) : 0;
    return d;
}

class OfficeJoin : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = new QTemporaryDir;
        deckPath = new QString(buildDeck(decks->path(), QStringLiteral("Quarterly.report"),
                                         deck4x3(), DeckFormat::Pptx));
    }
    static void TearDownTestSuite() {
        delete decks;
        delete deckPath;
    }

    OfficeJoin()
        : engine(clipboard),
          powerpoint(
              {engine, clipboard, prompts, fs, events}, [this] { return folder; }, creator, canvas,
              layout) {
        creator.setAutoSize(true);
    }

    static QTemporaryDir* decks;
    static QString* deckPath;

    QTemporaryDir out;
    QString folder;
    PrivateClipboard clipboard;
    QtEventLoop events;
    FakePrompts prompts;
    LocalFileSystem fs;
    OfficeEngine engine;
    PictureBox creator;
    PictureBox canvas;
    qint16 layout = 1;
    Powerpoint powerpoint;
};

QTemporaryDir* OfficeJoin::decks = nullptr;
QString* OfficeJoin::deckPath = nullptr;

TEST_F(OfficeJoin, JoinedRegionsEqualThePerSlideImagesBothWays) {
    const QString slidesFolder = out.filePath("slides") + '/';
    ASSERT_TRUE(QDir().mkpath(slidesFolder));
    folder = slidesFolder;
    powerpoint.SaveEachSlideAsImage(*deckPath);
    ASSERT_TRUE(prompts.messages.empty()) << prompts.texts().join("\n").toStdString();
    QList<QImage> slides;
    for (int k = 1; k <= 3; ++k) {
        slides << QImage(slidesFolder + QStringLiteral("Quarterly.report_Slide%1.jpg").arg(k));
        ASSERT_EQ(slides.last().size(), QSize(960, 720)) << k;
    }

    const struct {
        const char* name;
        qint16 layout;
        QSize size;
        QPoint step;
    } cases[] = {
        {"top to bottom", 1, {960, 3 * 720 + 3}, {0, 720}},
        {"left to right", 2, {3 * 960, 720}, {960, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString joinFolder = out.filePath(c.name) + '/';
        ASSERT_TRUE(QDir().mkpath(joinFolder));
        folder = joinFolder;
        layout = c.layout;
        powerpoint.SaveAllSlidesAsOneImage(*deckPath);
        EXPECT_TRUE(prompts.messages.empty()) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(QDir(joinFolder).entryList(QDir::Files), QStringList{"Quarterly.report.jpg"});

        const QImage joined(joinFolder + "Quarterly.report.jpg");
        ASSERT_EQ(joined.size(), c.size);
        for (int k = 0; k < 3; ++k) {
            const Difference d = compare(joined, k * c.step, slides[k], 2);
            // Re-encoding moves a few text edges by up to about 20; on average nothing moves.
            EXPECT_LE(d.largest, 48) << "slide " << k + 1;
            EXPECT_LT(d.mean, 0.5) << "slide " << k + 1;
            // The slides really differ, so a slide in the wrong place would show.
            const Difference other = compare(joined, k * c.step, slides[(k + 1) % 3], 2);
            EXPECT_GT(other.mean, 10.0) << "slide " << k + 1;
        }
        if (c.layout == 1) {
            const QColor strip = joined.pixelColor(480, 3 * 720 + 2);
            EXPECT_TRUE(closeColour(strip, canvas.backgroundColour(), 12));
        }
    }
}

}  // namespace
