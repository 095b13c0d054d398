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
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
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

// The office draws each slide into a file of the temporary folder, where a joined deck's slide
// images wait too: when that folder fills up, the joined job ends with one report naming it,
// as on a full output disk, instead of a failed drawing for every remaining slide.
TEST(OfficeTemporaryFolder, AFullOneEndsAJoinedJobWithOneReportNamingIt) {
    SmallDisk disk(QStringLiteral("64m"));
    if (!disk.mounted()) GTEST_SKIP() << "a small file system needs root and mount";
    QTemporaryDir decks;
    const QString deck =
        buildDeck(decks.path(), QStringLiteral("Quarterly.report"), deck4x3(), DeckFormat::Pptx);
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    {
        const QString scratch = disk.path() + QStringLiteral("/private");
        ASSERT_TRUE(QDir().mkpath(scratch));
        QTemporaryDir out;
        const QString folder = out.path() + QLatin1Char('/');
        PrivateClipboard clipboard;
        QtEventLoop events;
        FakePrompts prompts;
        LocalFileSystem fs;
        OfficeEngine engine(clipboard);
        PictureBox creator;
        creator.setAutoSize(true);
        PictureBox canvas;
        const qint16 layout = 1;
        Powerpoint exports(
            {engine, clipboard, prompts, fs, events, scratch}, [&] { return folder; }, creator,
            canvas, layout);
        // The office is started and has drawn once before the folder fills up.
        exports.beginJob(ImageFormat());
        exports.SaveXSlideAsImage(deck, 1);
        ASSERT_TRUE(prompts.messages.empty()) << prompts.texts().join('\n').toStdString();
        disk.fill();

        exports.beginJob(ImageFormat());
        exports.SaveAllSlidesAsOneImage(deck);
        EXPECT_TRUE(exports.jobEnded());
        ASSERT_EQ(prompts.failureTexts().size(), 1) << prompts.texts().join('\n').toStdString();
        // Which slide meets the full folder first depends on what was drawn ahead; none after
        // it is tried, and those before it are kept as slide images.
        const QRegularExpression said(QStringLiteral(
            "^Cannot draw slide (\\d+): the temporary folder \"(.*)\" has no space left\\. "
            "Nothing more is saved\\. Free some space there, or set TMPDIR to a folder with "
            "room\\.\r\n"));
        const QRegularExpressionMatch match = said.match(prompts.failureTexts()[0]);
        ASSERT_TRUE(match.hasMatch()) << prompts.failureTexts()[0].toStdString();
        EXPECT_EQ(match.captured(2), scratch);
        const int failed = match.captured(1).toInt();
        QStringList kept{QStringLiteral("Quarterly.report_Slide1.jpg")};
        for (int k = 2; k < failed; ++k)
            kept << QStringLiteral("Quarterly.report_Slide%1.jpg").arg(k);
        kept.sort();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), kept);
    }
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);
}
