// Joining slide images on the canvas, with real files and the real JPEG writer.
#include "export/combine_images.h"

#include "common/location_tags.h"
#include "common/procedure.h"
#include "export/jpeg_writer.h"
#include "export/picture_box.h"
#include "platform/file_system.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <jerror.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Values for CombineImages' topToBottom argument.
constexpr bool kTopToBottom = true;
constexpr bool kLeftToRight = false;
// Slides are neutral greys on a neutral background, so JPEG's halved colour resolution cannot
// smear one into the other and every pixel can be checked with a small tolerance.
constexpr int kTolerance = 6;

// A solid slide: its size in pixels and one grey level used for all three channels.
struct Slide {
    int width;
    int height;
    int grey;
};

// RGB32 keeps every pixel opaque, so the saved JPEG holds exactly the filled colour, up to
// compression.
QImage solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The pixels of `rect` that differ from `colour` by more than the tolerance.
int strayPixels(const QImage& image, const QRect& rect, QColor colour) {
    // A pixel counts as stray if any one channel is off by more than kTolerance; the loops include
    // bottom() and right(), which QRect places at the last row and column inside.
    int stray = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) > kTolerance ||
                std::abs(c.green() - colour.green()) > kTolerance ||
                std::abs(c.blue() - colour.blue()) > kTolerance)
                ++stray;
        }
    return stray;
}

// Each test gets a fresh temporary folder with joined.jpg as the output inside it, fake prompts
// and a fake event loop, the real local file system, and a single canvas that is reused by every
// join in the test.
class CombineImagesTest : public ::testing::Test {
  protected:
    CombineImagesTest() {
        // Regions that no slide covers are expected to show this colour.
        background = canvas.backgroundColour();
        // The default is the system window colour; the checks below need it neutral.
        EXPECT_TRUE(background.red() == background.green() &&
                    background.green() == background.blue());
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    // Slides are saved at quality 100 as <prefix>_Slide1.jpg, _Slide2.jpg and so on, numbered from
    // 1. The full paths are returned in slide order.
    QStringList writeSlides(const QList<Slide>& slides, const QString& prefix = "s") {
        QStringList names;
        for (int k = 0; k < slides.size(); ++k) {
            const Slide& s = slides[k];
            names << file(QStringLiteral("%1_Slide%2.jpg").arg(prefix).arg(k + 1));
            SavePictureAsJpg(solid(s.width, s.height, QColor(s.grey, s.grey, s.grey)), names.last(),
                             100);
        }
        return names;
    }

    void combine(bool topToBottom, const QStringList& names) {
        // The result is ignored here; tests that need it call CombineImages directly. A default
        // ImageFormat is used.
        CombineImages(prompts, fs, events, canvas, out, topToBottom, names, ImageFormat());
    }

    QStringList folderEntries() const {
        // Sorted by name, with hidden files included, so a leftover temporary file would break the
        // comparisons.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QStringList reportLines() const {
        // Every failure must name the CombineImages location tag; what is returned is the list of
        // reported lines.
        for (const QString& text : prompts.failureTexts())
            EXPECT_TRUE(text.contains(tags::Powerpoint_CombineImages)) << text.toStdString();
        return prompts.reportedLines();
    }

    // dir is declared before out because members initialise in declaration order, and out's
    // initialiser calls dir.filePath.
    QTemporaryDir dir;
    QString out = dir.filePath("joined.jpg");
    FakePrompts prompts;
    LocalFileSystem fs;
    FakeEventLoop events;
    PictureBox canvas;
    QColor background;
};

// Left to right, the width is the sum of the slide widths and the height is the tallest slide. Top
// to bottom, the width is the widest slide and the height is the total plus a strip of 3 rows. Any
// area that no slide reaches must show the background.
TEST_F(CombineImagesTest, LayoutTable) {
    struct Placement {
        QRect rect;
        int grey;  // -1: background
    };
    const struct {
        const char* name;
        bool topToBottom;
        QList<Slide> slides;
        QSize size;
        QList<Placement> placements;
    } cases[] = {
        {"three left to right",
         kLeftToRight,
         {{960, 540, 0}, {960, 540, 96}, {960, 540, 176}},
         {2880, 540},
         {{{0, 0, 960, 540}, 0}, {{960, 0, 960, 540}, 96}, {{1920, 0, 960, 540}, 176}}},
        // 1620 pixels and 50 twips: 24,350 twips, written as the nearest whole pixel, 1623.
        {"three top to bottom",
         kTopToBottom,
         {{960, 540, 0}, {960, 540, 96}, {960, 540, 176}},
         {960, 1623},
         {{{0, 0, 960, 540}, 0},
          {{0, 540, 960, 540}, 96},
          {{0, 1080, 960, 540}, 176},
          {{0, 1620, 960, 3}, -1}}},
        {"unequal heights side by side",
         kLeftToRight,
         {{100, 60, 0}, {80, 30, 96}, {50, 45, 176}},
         {230, 60},
         {{{0, 0, 100, 60}, 0},
          {{100, 0, 80, 30}, 96},
          {{100, 30, 80, 30}, -1},
          {{180, 0, 50, 45}, 176},
          {{180, 45, 50, 15}, -1}}},
        {"unequal widths stacked",
         kTopToBottom,
         {{100, 60, 0}, {80, 30, 96}},
         {100, 93},
         {{{0, 0, 100, 60}, 0},
          {{0, 60, 80, 30}, 96},
          {{80, 60, 20, 30}, -1},
          {{0, 90, 100, 3}, -1}}},
        {"one image left to right",
         kLeftToRight,
         {{120, 70, 64}},
         {120, 70},
         {{{0, 0, 120, 70}, 64}}},
        {"one image top to bottom",
         kTopToBottom,
         {{120, 70, 64}},
         {120, 73},
         {{{0, 0, 120, 70}, 64}, {{0, 70, 120, 3}, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Names repeat from case to case without clashing, because a successful join deletes its
        // slide files.
        const QStringList names = writeSlides(c.slides);
        combine(c.topToBottom, names);

        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(folderEntries(), QStringList{"joined.jpg"});  // every slide file is gone
        const QImage joined(out);
        // With the wrong size the region checks would read the wrong pixels, so the case stops
        // here.
        ASSERT_EQ(joined.size(), c.size);
        for (const Placement& place : c.placements) {
            const QColor want =
                place.grey < 0 ? background : QColor(place.grey, place.grey, place.grey);
            EXPECT_EQ(strayPixels(joined, place.rect, want), 0)
                << place.rect.x() << "," << place.rect.y() << " " << place.rect.width() << "x"
                << place.rect.height();
        }
        // Removed so that the next case starts with an empty folder.
        QFile::remove(out);
    }
}

// The join painted on a canvas that grows at every slide, an unloadable slide repeating the
// picture before it. The streamed join must give the same file, byte for byte.
QImage growingJoin(const QStringList& names, bool topToBottom, QColor background) {
    // Each step builds a new canvas of the grown size, filled with background, copies the old
    // canvas to the top left, and places the current picture after the others. The last good
    // picture and its size stand in for a slide that cannot be read.
    QImage canvas, picture;
    int largestWidth = 0, largestHeight = 0, totalWidth = 0, totalHeight = 0, w = 0, h = 0;
    for (const QString& name : names) {
        QImage loaded;
        // A failed read leaves picture as the previous slide's, so that slide is drawn again in
        // this one's place.
        if (QImageReader(name).read(&loaded)) picture = loaded;
        if (!picture.isNull()) {
            w = picture.width();
            h = picture.height();
        }
        largestWidth = std::max(largestWidth, w);
        largestHeight = std::max(largestHeight, h);
        QSize size;
        QPoint at;
        if (!topToBottom) {
            totalWidth += w;
            size = QSize(totalWidth, largestHeight);
            at = QPoint(totalWidth - w, 0);
        } else {
            totalHeight += h;
            // Worked example: heights 40 and 72 total 112 pixels, which is 1680 twips. Adding 50
            // gives 1730 twips, or 115.33 pixels, which rounds to 115, so 3 background rows lie
            // below.
            size = QSize(largestWidth, TwipsToPixels(PixelsToTwips(totalHeight) + 50));
            at = QPoint(0, totalHeight - h);
        }
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(background);
        QPainter painter(&grown);
        // Source mode copies the pixels instead of blending them, so the canvas holds the exact
        // decoded values.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (!canvas.isNull()) painter.drawImage(0, 0, canvas);
        if (!picture.isNull()) painter.drawImage(at, picture);
        painter.end();
        canvas = grown;
    }
    return canvas;
}

QByteArray contents(const QString& fileName) {
    QFile f(fileName);
    // A file that cannot be opened reads as empty, so the test also checks that the joined file is
    // non-empty before comparing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Unequal slide sizes in both directions. Byte equality shows that the join writes exactly what
// encoding the fully painted canvas at quality 100 would.
TEST_F(CombineImagesTest, SameResultAsGrowingTheCanvasAtEverySlide) {
    const QList<Slide> slides = {{64, 40, 10}, {32, 72, 200}, {96, 24, 120},
                                 {48, 48, 60}, {80, 56, 230}, {16, 80, 90}};
    for (bool direction : {kLeftToRight, kTopToBottom}) {
        SCOPED_TRACE(direction);
        // Written again for each direction, since the previous join deleted them.
        const QStringList names = writeSlides(slides);
        const QString reference = file("reference.jpg");
        SavePictureAsJpg(growingJoin(names, direction, background), reference, 100);
        combine(direction, names);

        EXPECT_TRUE(reportLines().isEmpty());
        const QByteArray joined = contents(out);
        EXPECT_FALSE(joined.isEmpty());
        EXPECT_TRUE(joined == contents(reference));
        EXPECT_EQ(QImageReader(out).size(), QImageReader(reference).size());
        prompts.messages.clear();
        QFile::remove(out);
        QFile::remove(reference);
    }
}

TEST_F(CombineImagesTest, ASlideThatCannotBeReadMeansNoJoinedImageAndKeptSlides) {
    // A slide that is missing, damaged, or too big for the image reader (its header reads, its
    // pixels would not): the join would show its neighbour in its place, so none is written.
    const QList<Slide> slides = {{64, 40, 10}, {32, 72, 200}, {96, 24, 120}};
    // Kept so the limit can be put back right after the join.
    const int limit = QImageReader::allocationLimit();
    const struct {
        const char* name;
        std::function<QString()> make;
    } cases[] = {
        {"missing", [&] { return file("missing.jpg"); }},
        {"damaged",
         [&] {
             const QString broken = file("s_Broken.jpg");
             QFile f(broken);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a picture");
             return broken;
         }},
        {"too big",
         [&] {
             const QString big = file("big.jpg");
             SavePictureAsJpg(solid(1200, 1000, Qt::black), big, 100);
             return big;
         }},
    };
    for (bool direction : {kLeftToRight, kTopToBottom}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (direction ? " top to bottom" : " left to right"));
            QStringList names = writeSlides(slides);
            // Inserted at index 1, so it becomes slide image 2 in the report. make() runs before
            // the limit is lowered, so the big slide is still saved normally.
            names.insert(1, c.make());
            const QStringList before = folderEntries();
            QImageReader::setAllocationLimit(1);  // megabytes: the 1200 x 1000 slide won't load
            const bool written =
                CombineImages(prompts, fs, events, canvas, out, direction, names, ImageFormat());
            QImageReader::setAllocationLimit(limit);
            EXPECT_FALSE(written);
            // One report at 116, where the slide fails to load, and one at 150, the refusal to
            // write the join.
            EXPECT_EQ(reportLines(), (QStringList{"116", "150"}));
            EXPECT_TRUE(prompts.failureTexts().last().startsWith(
                "The joined image was not written: slide image 2 could not be read."));
            EXPECT_FALSE(QFile::exists(out));
            // Nothing was deleted or left behind: the folder is exactly as it was before the join.
            EXPECT_EQ(folderEntries(), before);
            prompts.messages.clear();
            // Every file is cleared so that the next case starts with an empty folder.
            for (const QString& name : folderEntries()) QFile::remove(file(name));
        }
    }
}

TEST_F(CombineImagesTest, SlideFilesAreDeletedOnceTheJoinedImageIsWritten) {
    const QStringList names = writeSlides({{40, 30, 0}, {40, 30, 96}, {40, 30, 176}});
    QList<QStringList> seen;  // the folder at each yield, which comes just before a deletion
    // The fake loop's yield hook records the folder. The three snapshots show the joined image
    // already present, then the slides deleted one at a time in order.
    events.onYield = [&] { seen << folderEntries(); };
    combine(kLeftToRight, names);
    EXPECT_EQ(seen,
              (QList<QStringList>{{"joined.jpg", "s_Slide1.jpg", "s_Slide2.jpg", "s_Slide3.jpg"},
                                  {"joined.jpg", "s_Slide2.jpg", "s_Slide3.jpg"},
                                  {"joined.jpg", "s_Slide3.jpg"}}));
    EXPECT_EQ(folderEntries(), QStringList{"joined.jpg"});
}

// No slide before it can stand in, so every picture step fails: reports at 116, 118, 120 and 142,
// then 150 refuses the join. The first report is "File not found".
TEST_F(CombineImagesTest, UnloadableFirstSlideFailsEveryPictureStepAndNothingIsJoined) {
    QStringList names = writeSlides({{30, 20, 96}});
    names.prepend(file("gone.jpg"));
    combine(kTopToBottom, names);
    EXPECT_EQ(reportLines(), (QStringList{"116", "118", "120", "142", "150"}));
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith("File not found\r\n"));
    EXPECT_FALSE(QFile::exists(out));
}

// The limit is 65,500 pixels. Left to right, 3 × 21,900 = 65,700. Top to bottom, 2 × 32,760 =
// 65,520 plus the 3-row strip makes 65,523.
TEST_F(CombineImagesTest, AJoinBeyondJpegsLimitIsReportedAt150InWordsAndKeepsTheSlides) {
    const struct {
        bool direction;
        QList<Slide> slides;
        const char* why;
        const char* fits;  // what would
    } cases[] = {
        // Three slides 21,900 pixels wide make 65,700: more than the 65,500 JPEG allows.
        {kLeftToRight,
         {{21900, 2, 0}, {21900, 2, 96}, {21900, 2, 176}},
         "The joined image would be 65,700 pixels wide; JPEG allows at most 65,500.",
         " It would fit at 95 dpi or less, or with the slides one below the other."},
        // 65,520 pixels of slides and the strip of 3 below them.
        {kTopToBottom,
         {{2, 32760, 0}, {2, 32760, 96}},
         "The joined image would be 65,523 pixels high; JPEG allows at most 65,500.",
         " It would fit at 95 dpi or less, or with the slides side by side."},
        // Below the lowest resolution a user can choose, a width in pixels would do.
        {kLeftToRight,
         {{21900, 2, 0}, {21900, 2, 40}, {21900, 2, 80}, {21900, 2, 120}, {21900, 2, 160}},
         "The joined image would be 109,500 pixels wide; JPEG allows at most 65,500.",
         " It would fit with slides at most 13099 pixels wide, or with the slides one below the "
         "other."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList names = writeSlides(c.slides);
        const QStringList before = folderEntries();
        prompts.messages.clear();
        combine(c.direction, names);
        // Only the one refusal at 150: the slides themselves load without fault.
        ASSERT_EQ(prompts.failureTexts().size(), 1);
        EXPECT_EQ(prompts.failureTexts()[0],
                  FailureReportText(QString::fromLatin1(c.why) + " The slide images were kept." +
                                        QString::fromLatin1(c.fits),
                                    tags::Powerpoint_CombineImages, 150));
        EXPECT_EQ(folderEntries(), before);
        // A refused join keeps its slides, so the test deletes them itself.
        for (const QString& name : names) QFile::remove(name);
    }
}

// The output lies in a folder that does not exist. Writing fails and is reported at 150, no joined
// file appears, and both slides stay.
TEST_F(CombineImagesTest, AJoinedImageThatCannotBeWrittenKeepsTheSlides) {
    const QStringList names = writeSlides({{40, 30, 0}, {40, 30, 96}});
    out = dir.filePath("no such folder/joined.jpg");
    combine(kTopToBottom, names);
    EXPECT_EQ(reportLines(), QStringList{"150"});
    EXPECT_EQ(folderEntries(), (QStringList{"s_Slide1.jpg", "s_Slide2.jpg"}));
}

// With no slides there is nothing to report and no file is made.
TEST_F(CombineImagesTest, EmptyListWritesNothingAndReportsNothing) {
    combine(kTopToBottom, {});
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(QFile::exists(out));
}

// The canvas keeps the last joined size of 40 + 20 by 30, but every pixel is background: no slide
// is left drawn on it.
TEST_F(CombineImagesTest, CanvasIsLeftClearedWithoutPersistentDrawing) {
    combine(kLeftToRight, writeSlides({{40, 30, 0}, {20, 30, 96}}));
    EXPECT_EQ(canvas.size(), QSize(60, 30));  // the last size stays
    EXPECT_EQ(strayPixels(canvas.image(), {0, 0, 60, 30}, background), 0);
}

}  // namespace

namespace {

// The reference is built by growingJoin reading the same files through QImageReader, so whatever
// the reader makes of each kind, the join must match it byte for byte.
TEST_F(CombineImagesTest, SlideFilesOfOtherKindsJoinAsTheImageReaderReadsThem) {
    // A grey JPEG, a PNG and a colour JPEG with detail, beside ordinary slides: each is read
    // row by row or whole, and the join must be what painting the reader's pictures gives.
    QImage detail(70, 44, QImage::Format_RGB32);
    // Each pixel's channels vary with x, y and their sum, so compression or a misplaced row shows
    // up as a different file.
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
    for (bool direction : {kLeftToRight, kTopToBottom}) {
        SCOPED_TRACE(direction);
        QStringList names = writeSlides({{40, 30, 10}, {50, 20, 200}});
        const QString grey = file("grey.jpg");
        ASSERT_TRUE(detail.convertToFormat(QImage::Format_Grayscale8).save(grey, "JPEG", 90));
        const QString png = file("slide.png");
        // Mirrored left to right, so the PNG slide's content differs from the JPEGs'.
        ASSERT_TRUE(detail.mirrored(true, false).save(png, "PNG"));
        const QString colour = file("colour.jpg");
        ASSERT_TRUE(detail.save(colour, "JPEG", 75));  // colour at half resolution
        names << grey << png << colour;

        const QString reference = file("reference.jpg");
        SavePictureAsJpg(growingJoin(names, direction, background), reference, 100);
        combine(direction, names);
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_TRUE(contents(out) == contents(reference));
        QFile::remove(out);
        QFile::remove(reference);
    }
}

}  // namespace

// Noisy PNG slides joined as PNG: every pixel of every slide comes through unchanged, in both
// layouts, and the joined file is a PNG (its slides were read row by row, not whole).
TEST_F(CombineImagesTest, APngJoinOfPngSlidesKeepsEveryPixel) {
    const QList<QSize> sizes{{40, 30}, {40, 30}, {32, 24}};
    QStringList names;
    QList<QImage> pictures;
    // Fixed seed: each test run produces the same noise.
    quint32 state = 7;
    for (int k = 0; k < sizes.size(); ++k) {
        QImage picture(sizes[k], QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // One linear congruential step per pixel. The top 24 bits become the RGB value,
                // and OR-ing in 0xff000000 makes the pixel opaque.
                state = state * 1664525u + 1013904223u;
                picture.setPixel(x, y, 0xff000000u | (state >> 8));
            }
        pictures << picture;
        names << file(QStringLiteral("s_Slide%1.png").arg(k + 1));
        ASSERT_TRUE(picture.save(names.last(), "PNG"));
    }
    const ImageFormat png(ImageKind::Png);
    for (const bool topToBottom : {kTopToBottom, kLeftToRight}) {
        SCOPED_TRACE(topToBottom);
        const QString joined = file(QStringLiteral("joined.png"));
        // The join deletes its inputs, so each direction joins fresh copies and keeps the
        // originals. Any earlier copy is removed first, because QFile::copy will not overwrite.
        QStringList copies;
        for (int k = 0; k < names.size(); ++k) {
            copies << file(QStringLiteral("copy%1.png").arg(k));
            QFile::remove(copies.last());
            ASSERT_TRUE(QFile::copy(names[k], copies.last()));
        }
        ASSERT_TRUE(CombineImages(prompts, fs, events, canvas, joined, topToBottom, copies, png));
        EXPECT_TRUE(prompts.failureTexts().isEmpty());
        QImageReader reader(joined);
        // format() names the content the reader finds in the file, here PNG.
        EXPECT_EQ(reader.format(), QByteArray("png"));
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        QPoint at(0, 0);
        for (const QImage& picture : pictures) {
            // PNG is lossless, so each slide's region must equal its source picture exactly.
            EXPECT_EQ(image.copy(QRect(at, picture.size())), picture);
            at += topToBottom ? QPoint(0, picture.height()) : QPoint(picture.width(), 0);
        }
        // Top to bottom: 30 + 30 + 24 = 84 rows plus the 3-row strip. Left to right: 40 + 40 + 32
        // = 112 columns.
        EXPECT_EQ(image.size(), topToBottom ? QSize(40, 84 + 3) : QSize(112, 30));
        QFile::remove(joined);
    }
}

namespace {

// The process's peak resident memory in KiB since the last resetPeakMemory().
qint64 peakMemoryKiB() {
    // Linux's per-process status file. VmHWM is the peak resident set, given in kB.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets the peak resident set, so the next reading covers
    // only what follows.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace

// 200 slides side by side, each file open at once: read row by row, the join's memory stays a
// few rows of each, not the 184 MB the pictures would take whole.
TEST_F(CombineImagesTest, AJoinedPngOf200SlidesStaysInFlatMemory) {
    constexpr int kSlides = 200;
    // Whole, each slide would take 640 × 360 × 4 = 921,600 bytes.
    const QSize slide(640, 360);
    QStringList names;
    for (int k = 0; k < kSlides; ++k) {
        names << file(QStringLiteral("s_Slide%1.png").arg(k + 1));
        QImage picture(slide, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(k % 360, 200, 200));
        ASSERT_TRUE(picture.save(names.last(), "PNG"));
    }
    const QString joined = file(QStringLiteral("joined.png"));
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's own memory for each byte touched counts in the peak";
#endif
    // Without a reset, the peak would include everything the test has used so far, so the
    // measurement would mean nothing.
    if (!resetPeakMemory()) GTEST_SKIP() << "the peak memory cannot be reset here";
    const qint64 before = peakMemoryKiB();
    ASSERT_TRUE(CombineImages(prompts, fs, events, canvas, joined, kLeftToRight, names,
                              ImageFormat(ImageKind::Png)));
    // Only the growth of the peak during the join is checked, and it must stay under 40 MiB.
    const qint64 grown = peakMemoryKiB() - before;
    std::printf("peak memory of a %d-slide PNG join: +%lld KiB\n", kSlides,
                static_cast<long long>(grown));
    EXPECT_LT(grown, 40 * 1024);
    QImageReader reader(joined);
    // 640 × 200 = 128,000 pixels wide, more than the JPEG limit, but allowed for PNG.
    EXPECT_EQ(reader.size(), QSize(slide.width() * kSlides, slide.height()));
    EXPECT_EQ(reader.format(), QByteArray("png"));
}
