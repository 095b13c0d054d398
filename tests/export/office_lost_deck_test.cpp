// The office killed in the middle of a presentation, through the real office and the window's
// job: one report for that presentation, the images saved before it kept, no joined image made
// of what is left, and the next presentation saved.
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/killing_engine.h"
#include "support/suite_decks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

struct JobResult {
    QStringList boxes;    // every box, in order
    QStringList written;  // the output folder's files
    int kills = 0;
};

class OfficeLostDeck : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = std::make_unique<SuiteDecks>(
            QList<std::pair<QString, DeckDesign>>{{QStringLiteral("Long"), manySlidesDeck(200)},
                                                  {QStringLiteral("Wide"), deck16x9Hidden()},
                                                  {QStringLiteral("Next"), deck4x3()}});
    }
    static void TearDownTestSuite() { decks.reset(); }

    static JobResult runJob(const QString& option, const QStringList& paths, const QString& victim,
                            qint16 slide) {
        QTemporaryDir out;
        FakeServices fakes;
        PrivateClipboard clipboard;
        QtEventLoop events;
        OfficeSettings settings;
        JobResult result;
        {
            OfficeEngine office(clipboard, settings);
            KillingEngine engine(office, victim, slide);
            qint16 imageLayout = 1;
            Form1 form(
                AppServices{engine, clipboard, fakes.prompts, fakes.fs, events, fakes.settings,
                            fakes.dialogs, fakes.shell, fakes.skin, [] {}, QString()},
                imageLayout);
            form.Form_Load();
            form.Text3->setText(out.path() + QLatin1Char('/'));
            for (const QString& path : paths) form.addFile(path);
            form.Combo1->setCurrentText(option);
            fakes.prompts.messages.clear();
            form.saveJob().PushButton2_Click();
            result.kills = engine.kills;
        }
        result.boxes = fakes.prompts.texts();
        result.written = QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return result;
    }

    static inline std::unique_ptr<SuiteDecks> decks;
};

TEST_F(OfficeLostDeck, EachSlideKilledAtSlideFiveOfTwoHundredIsOneReportAndTheNextDeckIsSaved) {
    const JobResult job = runJob(option::EachSlide, {(*decks)[0], (*decks)[2]}, (*decks)[0], 5);
    ASSERT_EQ(job.kills, 1);
    ASSERT_EQ(job.boxes.size(), 2) << job.boxes.join("\n---\n").toStdString();
    EXPECT_TRUE(job.boxes[0].contains("The rest of \"Long.pptx\" was not saved."))
        << job.boxes[0].toStdString();
    EXPECT_TRUE(job.boxes[0].contains("SaveEachSlideAsImage at line 126"));
    EXPECT_EQ(job.boxes[1], "Done.");
    EXPECT_EQ(job.written, (QStringList{"Long_Slide1.jpg", "Long_Slide2.jpg", "Long_Slide3.jpg",
                                        "Long_Slide4.jpg", "Next_Slide1.jpg", "Next_Slide2.jpg",
                                        "Next_Slide3.jpg"}));
}

TEST_F(OfficeLostDeck, JoinedKilledMidDeckWritesNoJoinedImageAndKeepsTheSlidesSaved) {
    const JobResult job =
        runJob(option::AllSlidesAsOne, {(*decks)[1], (*decks)[2]}, (*decks)[1], 3);
    ASSERT_EQ(job.kills, 1);
    ASSERT_EQ(job.boxes.size(), 2) << job.boxes.join("\n---\n").toStdString();
    EXPECT_TRUE(job.boxes[0].contains(
        "No joined image of \"Wide.pptx\" was written; its slide images saved before are kept."))
        << job.boxes[0].toStdString();
    EXPECT_EQ(job.boxes[1], "Done.");
    EXPECT_EQ(job.written, (QStringList{"Next.jpg", "Wide_Slide1.jpg", "Wide_Slide2.jpg"}));
}

}  // namespace
