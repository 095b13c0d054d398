// Slide images at the chosen resolution, through the main window and the real office engine.
#include "export/image_resolution.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "mainwindow/resolution_choice.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/office_window.h"
#include "support/suite_decks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

class OfficeResolution : public ::testing::Test, protected OfficeWindow {
  protected:
    static void SetUpTestSuite() { decks = FourByThreeAndWide(); }
    static void TearDownTestSuite() { decks.reset(); }
    static const QString& fourByThree() { return (*decks)[0]; }
    static const QString& wide() { return (*decks)[1]; }

    // One job of `option` over both decks into `folder`.
    void run(const QString& option, const QString& folder) {
        QDir().mkpath(folder);
        form->Text3->setText(folder);
        runJob(option, {fourByThree(), wide()});
        EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
    }

    static inline std::unique_ptr<SuiteDecks> decks;

    QTemporaryDir out;
};

QByteArray contents(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many pixels it takes, going right from well inside the background left of the slide's box
// to well inside the box, to get from the background colour to the box colour. A slide drawn at
// the resolution has a sharp edge; a smaller drawing enlarged smears it over several pixels.
int edgeWidth(const QImage& image, const SlideDesign& slide, double dotsPerInch) {
    const int y = toPixels(slide.box.center(), dotsPerInch).y();
    const int edge = static_cast<int>(std::lround(slide.box.left() * dotsPerInch));
    int first = -1, last = -1;
    for (int x = edge - 8; x <= edge + 8; ++x) {
        const QColor c = image.pixelColor(x, y);
        const bool background = closeColour(c, slide.background, 12);
        const bool box = closeColour(c, slide.boxColour, 12);
        if (!background && !box && first < 0) first = x;
        if (!background && !box) last = x;
    }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

TEST_F(OfficeResolution, AtNinetySixTheImagesAreTheEnginesOwnByteForByte) {
    // The engine as it draws untold, without the job naming any resolution.
    const QString untold = out.path() + QStringLiteral("/untold/");
    QDir().mkpath(untold);
    {
        MemoryClipboard ownClipboard;
        OfficeEngine fresh(ownClipboard);
        FakePrompts prompts;
        LocalFileSystem fs;
        FakeEventLoop freshEvents;
        PictureBox creator, canvas;
        creator.setAutoSize(true);
        qint16 layout = 1;
        Powerpoint powerpoint(
            {fresh, ownClipboard, prompts, fs, freshEvents}, [&] { return untold; }, creator,
            canvas, layout);
        powerpoint.SaveEachSlideAsImage(fourByThree());
        powerpoint.SaveEachSlideAsImage(wide());
        EXPECT_TRUE(prompts.messages.empty());
    }
    const struct {
        const char* stored;  // nullptr: none
        const char* folder;
    } cases[] = {{nullptr, "/none/"}, {"96", "/stored/"}, {"2000", "/out-of-range/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        fakes.settings.values.remove(kResolutionSetting);
        if (c.stored) fakes.settings.values[kResolutionSetting] = QString::fromLatin1(c.stored);
        const QString folder = out.path() + QString::fromLatin1(c.folder);
        run(option::EachSlide, folder);
        const QStringList names = QDir(untold).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(names.size(), 7);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), names);
        for (const QString& name : names)
            EXPECT_TRUE(contents(folder + name) == contents(untold + name)) << name.toStdString();
    }
}

TEST_F(OfficeResolution, At150And300TheOfficeDrawsTheSlidesAtTheirExactSize) {
    const struct {
        int dots;
        QSize fourByThree;  // 10 x 7.5 inches
        QSize wide;         // 10 x 5.625 inches
    } cases[] = {
        {150, {1500, 1125}, {1500, 844}},
        {300, {3000, 2250}, {3000, 1688}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dots);
        fakes.settings.values[kResolutionSetting] = QString::number(c.dots);
        const QString folder = out.path() + QStringLiteral("/%1/").arg(c.dots);
        run(option::EachSlide, folder);
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            const QImage image(folder + QStringLiteral("Four by three_Slide%1.jpg").arg(k));
            ASSERT_EQ(image.size(), c.fourByThree);
            const SlideDesign slide = deck4x3().slides[k - 1];
            EXPECT_TRUE(
                closeColour(image.pixelColor(boxProbe(slide, c.dots)), slide.boxColour, 12));
            EXPECT_TRUE(closeColour(image.pixelColor(backgroundProbe(deck4x3(), slide, c.dots)),
                                    slide.background, 12));
            EXPECT_LE(edgeWidth(image, slide, c.dots), 2);
        }
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(k);
            const QImage image(folder + QStringLiteral("Wide_Slide%1.jpg").arg(k));
            ASSERT_EQ(image.size(), c.wide);
            const SlideDesign slide = deck16x9Hidden().slides[k - 1];
            EXPECT_TRUE(
                closeColour(image.pixelColor(boxProbe(slide, c.dots)), slide.boxColour, 12));
        }

        // The joined image is the slides at that size, stacked, with the strip below.
        run(option::AllSlidesAsOne, folder);
        EXPECT_EQ(QImage(folder + QStringLiteral("Four by three.jpg")).size(),
                  QSize(c.fourByThree.width(), c.fourByThree.height() * 3 + 3));
        EXPECT_EQ(QImage(folder + QStringLiteral("Wide.jpg")).size(),
                  QSize(c.wide.width(), c.wide.height() * 4 + 3));
    }
}

// A width in pixels chosen in the window's menu: every slide that many pixels wide, as high as
// its deck's page makes it, drawn by the office at that size; the joined image stacks them.
TEST_F(OfficeResolution, AWidthInPixelsGivesEveryDeckThatWidthAndItsOwnAspect) {
    fakes.prompts.inputAnswers = {QStringLiteral("320")};
    form->resolutionChoice->chooseWidth();
    const QString folder = out.path() + QStringLiteral("/width/");
    run(option::EachSlide, folder);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const QImage image(folder + QStringLiteral("Four by three_Slide%1.jpg").arg(k));
        ASSERT_EQ(image.size(), QSize(320, 240));
        const SlideDesign slide = deck4x3().slides[k - 1];
        EXPECT_TRUE(closeColour(image.pixelColor(boxProbe(slide, 32)), slide.boxColour, 12));
    }
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(QImage(folder + QStringLiteral("Wide_Slide%1.jpg").arg(k)).size(),
                  QSize(320, 180))
            << k;
    fakes.prompts.messages.clear();
    run(option::AllSlidesAsOne, folder);
    EXPECT_EQ(QImage(folder + QStringLiteral("Four by three.jpg")).size(), QSize(320, 240 * 3 + 3));
    EXPECT_EQ(QImage(folder + QStringLiteral("Wide.jpg")).size(), QSize(320, 180 * 4 + 3));
}
