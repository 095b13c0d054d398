// A long deck that comes last in a job, split across the idle office: through the real office
// and the window's job, what is written and reported is what one office writes and reports, byte
// for byte, also when the office drawing the deck's last part is killed in the middle of it.
#include "export/save_options.h"
#include "platform/office/office_settings.h"
#include "support/deck_fixtures.h"
#include "support/killed_office_job.h"
#include "support/suite_decks.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

class OfficeSplit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A hundred slides at 96 dpi: the office loading it ahead draws its first two dozen
        // within the picture budget, and the rest is worth a second load.
        decks = std::make_unique<SuiteDecks>(QList<std::pair<QString, DeckDesign>>{
            {QStringLiteral("First"), deck4x3()}, {QStringLiteral("Long"), manySlidesDeck(100)}});
        paths = QStringList{(*decks)[0], (*decks)[1]};
        // The second office's profile is made once, its office started again after: a job
        // before the tests' own has it ready, so that it is idle when the long deck comes. The
        // profiles are the suite's own: one that a test program running beside holds would
        // have the office start on a new one, and end at once to start again.
        profiles = std::make_unique<QTemporaryDir>();
        RunKilledOfficeJob(settingsFor(2), option::EachSlide, paths, {}, 0);
    }
    static void TearDownTestSuite() {
        decks.reset();
        profiles.reset();
    }

    static OfficeSettings settingsFor(int offices) {
        OfficeSettings settings;
        settings.offices = offices;
        settings.keptProfile = profiles->filePath(QStringLiteral("office-profile"));
        return settings;
    }

    // The job over both decks with `offices`; the long one is watched from its first slide on,
    // and with `killAt`, the office drawing part of it for the job is killed as the job asks
    // for that slide.
    static KilledOfficeJob runJob(int offices, const QString& option, qint16 killAt = 0) {
        return RunKilledOfficeJob(settingsFor(offices), option, paths, (*decks)[1],
                                  killAt ? killAt : 1, {}, killAt ? SIGKILL : 0, killAt != 0);
    }

    static inline std::unique_ptr<SuiteDecks> decks;
    static inline QStringList paths;
    static inline std::unique_ptr<QTemporaryDir> profiles;
};

TEST_F(OfficeSplit, TwoOfficesSplittingTheLongDeckWriteWhatOneOfficeWrites) {
    for (const QString& option : {option::EachSlide, option::AllSlidesAsOne}) {
        SCOPED_TRACE(option.toStdString());
        const KilledOfficeJob one = runJob(1, option);
        const KilledOfficeJob two = runJob(2, option);
        EXPECT_EQ(one.sharedSlides, 0);
        EXPECT_GT(two.sharedSlides, 0) << "the long deck was not split";
        EXPECT_EQ(two.boxes, one.boxes);
        ASSERT_FALSE(one.boxes.isEmpty());
        EXPECT_EQ(one.boxes.last(), QStringLiteral("Done."));
        EXPECT_EQ(two.writtenNames(), one.writtenNames());
        EXPECT_TRUE(two.written == one.written) << "the images differ";
    }
}

TEST_F(OfficeSplit, TheSharesOfficeKilledMidShareChangesNothingTheJobWritesOrReports) {
    const KilledOfficeJob one = runJob(1, option::EachSlide);
    // Killed at the first slide asked for once the deck is split, while the other office loads
    // it or draws its part: however slow the job's own thread (under a sanitizer), the share is
    // not done by then.
    const KilledOfficeJob killed = runJob(2, option::EachSlide, 2);
    EXPECT_EQ(killed.kills, 1) << "no office drew part of the deck";
    EXPECT_EQ(killed.boxes, one.boxes);
    EXPECT_EQ(killed.boxes, QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(killed.writtenNames(), one.writtenNames());
    EXPECT_TRUE(killed.written == one.written) << "the images differ";
}

}  // namespace
