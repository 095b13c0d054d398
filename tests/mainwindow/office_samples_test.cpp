// The built program folder through the real office: start-up, the sample button and a save
// job over the samples.
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/office/office_engine.h"
#include "support/fakes.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Where the build places the program and its optional files.
const QString kProgramFolder = QStringLiteral(SLIDEVANE_BINARY_DIR);

}  // namespace

// Only the office engine and the program folder are real here: every other service is taken from
// the fakes, so prompts, settings and shell calls can still be checked. The test stops at once if
// the Samples folder is missing.
TEST(OfficeSamples, StartUpLoadsTheBuiltSamplesAndEverySlideIsSaved) {
    ASSERT_TRUE(QFileInfo(kProgramFolder + QStringLiteral("/Samples")).isDir())
        << "the build places the Samples folder beside the program";
    FakeServices fakes;
    OfficeEngine engine(fakes.clipboard);
    AppServices services = fakes.services();
    // The real engine goes first and the built program folder last, in the order AppServices takes
    // its services. Every service in between is copied from the fake set.
    AppServices real{engine,          services.clipboard,  services.prompts, services.fs,
                     services.events, services.settings,   services.dialogs, services.shell,
                     services.skin,   services.endProgram, kProgramFolder};
    qint16 imageLayout = 1;
    Form1 form(real, imageLayout);

    form.Form_Load();
    // Start-up reports through the prompts when it cannot use the office, so no message at all
    // means the engine was found.
    EXPECT_TRUE(fakes.prompts.messages.empty()) << "the office counts as installed";
    EXPECT_FALSE(fakes.programEnded);
    // Start-up records the sample list under "Snapshot". A non-empty value shows that it found the
    // Samples folder beside the program.
    EXPECT_FALSE(fakes.settings.values.value(QStringLiteral("Snapshot")).isEmpty());
    form.setMousePointer(pointer::Custom);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor) << "the drawn hand pointer loads";

    // The single No answers the question about opening the sample folder, so the shell is not
    // asked to open anything.
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No};
    form.PushButton8_Click();
    const QString samples = kProgramFolder + QStringLiteral("/Samples/");
    // fileAt counts from 1, and the two decks are listed in name order.
    ASSERT_EQ(form.fileCount(), 2);
    EXPECT_EQ(form.fileAt(1), samples + QStringLiteral("Harbour Lights 4x3.pptx"));
    EXPECT_EQ(form.fileAt(2), samples + QStringLiteral("Tide Atlas 16x9.pptx"));

    QTemporaryDir out;
    // The output box is given the trailing separator it always shows after a folder is picked.
    form.Text3->setText(out.path() + QLatin1Char('/'));
    form.Combo1->setCurrentText(option::EachSlide);
    fakes.prompts.messages.clear();
    form.saveJob().PushButton2_Click();
    // On failure, every prompt text is printed to show which deck or slide went wrong.
    EXPECT_TRUE(fakes.prompts.failureReports().empty())
        << fakes.prompts.texts().join("\n").toStdString();
    ASSERT_FALSE(fakes.prompts.messages.empty());
    EXPECT_EQ(fakes.prompts.messages.back().text, QStringLiteral("Done."));

    const struct {
        const char* base;
        int slides;
        QSize size;
    } decks[] = {
        {"Harbour Lights 4x3", 3, QSize(960, 720)},
        {"Tide Atlas 16x9", 4, QSize(960, 540)},  // the hidden third slide is saved too
    };
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.base);
        QSet<QRgb> backgrounds;
        // Images are numbered from 1 as "<deck>_Slide<k>.jpg". Both decks come out 960 pixels
        // wide, so the 4:3 deck is 720 high and the 16:9 deck 540 high.
        for (int k = 1; k <= deck.slides; ++k) {
            const QString file =
                out.filePath(QStringLiteral("%1_Slide%2.jpg").arg(deck.base).arg(k));
            const QImage image(file);
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            EXPECT_EQ(image.size(), deck.size);
            // The pixel at (4, 4) samples each slide's background. The set holds one entry per
            // slide only if no two saved images share that colour.
            backgrounds << image.pixel(4, 4);
        }
        EXPECT_EQ(backgrounds.size(), deck.slides) << "every slide looks different";
        // No image is written past the deck's last slide.
        EXPECT_FALSE(QFileInfo::exists(
            out.filePath(QStringLiteral("%1_Slide%2.jpg").arg(deck.base).arg(deck.slides + 1))));
    }
}
