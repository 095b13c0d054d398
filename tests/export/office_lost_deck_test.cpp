// The office killed in the middle of a presentation, through the real office and the window's
// job: one report for that presentation, the images saved before it kept, no joined image made
// of what is left, and the next presentation saved.
#include "export/save_options.h"
#include "platform/office/office_settings.h"
#include "support/deck_fixtures.h"
#include "support/killed_office_job.h"
#include "support/suite_decks.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// Runs the window's job while the office is killed when a chosen deck reaches a chosen slide. Each
// test checks the reports and the files left behind.
class OfficeLostDeck : public ::testing::Test {
  protected:
    // "Long" has 200 slides, so the kill at slide 5 comes with most of the deck still to go.
    static void SetUpTestSuite() {
        decks = std::make_unique<SuiteDecks>(
            QList<std::pair<QString, DeckDesign>>{{QStringLiteral("Long"), manySlidesDeck(200)},
                                                  {QStringLiteral("Wide"), deck16x9Hidden()},
                                                  {QStringLiteral("Next"), deck4x3()}});
    }
    static void TearDownTestSuite() { decks.reset(); }

    // Default office settings. The victim is the deck during which the kill happens, and `slide`
    // is where in it.
    static KilledOfficeJob runJob(const QString& option, const QStringList& paths,
                                  const QString& victim, qint16 slide) {
        return RunKilledOfficeJob(OfficeSettings{}, option, paths, victim, slide);
    }

    static inline std::unique_ptr<SuiteDecks> decks;
};

// Killed at slide 5, so slides 1 to 4 are kept. One box names the lost deck, then "Next" is saved
// whole and the job ends with "Done.".
TEST_F(OfficeLostDeck, EachSlideKilledAtSlideFiveOfTwoHundredIsOneReportAndTheNextDeckIsSaved) {
    const KilledOfficeJob job =
        runJob(option::EachSlide, {(*decks)[0], (*decks)[2]}, (*decks)[0], 5);
    ASSERT_EQ(job.kills, 1);
    ASSERT_EQ(job.boxes.size(), 2) << job.boxes.join("\n---\n").toStdString();
    EXPECT_TRUE(job.boxes[0].contains("The rest of \"Long.pptx\" was not saved."))
        << job.boxes[0].toStdString();
    EXPECT_TRUE(job.boxes[0].contains("SaveEachSlideAsImage at line 126"));
    EXPECT_EQ(job.boxes[1], "Done.");
    EXPECT_EQ(
        job.writtenNames(),
        (QStringList{"Long_Slide1.jpg", "Long_Slide2.jpg", "Long_Slide3.jpg", "Long_Slide4.jpg",
                     "Next_Slide1.jpg", "Next_Slide2.jpg", "Next_Slide3.jpg"}));
}

// Killed at slide 3 of the wide deck: its first two slide images stay, "Wide.jpg" is never
// written, and "Next.jpg" still is.
TEST_F(OfficeLostDeck, JoinedKilledMidDeckWritesNoJoinedImageAndKeepsTheSlidesSaved) {
    const KilledOfficeJob job =
        runJob(option::AllSlidesAsOne, {(*decks)[1], (*decks)[2]}, (*decks)[1], 3);
    ASSERT_EQ(job.kills, 1);
    ASSERT_EQ(job.boxes.size(), 2) << job.boxes.join("\n---\n").toStdString();
    EXPECT_TRUE(job.boxes[0].contains(
        "No joined image of \"Wide.pptx\" was written; its slide images saved before are kept."))
        << job.boxes[0].toStdString();
    EXPECT_EQ(job.boxes[1], "Done.");
    EXPECT_EQ(job.writtenNames(), (QStringList{"Next.jpg", "Wide_Slide1.jpg", "Wide_Slide2.jpg"}));
}

}  // namespace
