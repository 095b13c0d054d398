// A save job with more offices than cores, loading the next decks ahead, writes exactly what a
// job with one office writes: the same images byte for byte, the same reports in the same order,
// for every save option, also around a damaged deck and offices killed in the middle of the job.
#include "export/save_options.h"
#include "platform/office/office_settings.h"
#include "support/deck_fixtures.h"
#include "support/killed_office_job.h"
#include "support/suite_decks.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// Each box as its first line and the line it names.
QStringList brief(const QStringList& reports) {
    QStringList shortened;
    for (const QString& report : reports) {
        const qsizetype at = report.indexOf(QStringLiteral(" at line "));
        shortened << report.section(QLatin1Char('\n'), 0, 0).trimmed() +
                         (at < 0 ? QString() : QStringLiteral(" @") + report.mid(at + 9, 3));
    }
    return shortened;
}

class OfficePoolJob : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = AlphaToEpsilon();
        const QString damaged =
            writeRandomBytes(decks->folder(), QStringLiteral("Damaged.pptx"), 20000, 7);
        // The damaged deck sits in the middle; the offices die once Gamma is open.
        paths =
            QStringList{(*decks)[0], (*decks)[1], damaged, (*decks)[2], (*decks)[3], (*decks)[4]};
    }
    static void TearDownTestSuite() { decks.reset(); }

    static KilledOfficeJob runJob(int offices, const QString& option, const QString& answer,
                                  const QString& victim, qint16 victimSlide) {
        OfficeSettings settings;
        settings.offices = offices;
        return RunKilledOfficeJob(settings, option, paths, victim, victimSlide, answer);
    }

    static inline std::unique_ptr<SuiteDecks> decks;
    static inline QStringList paths;
};

TEST_F(OfficePoolJob, AJobWritesAndReportsExactlyWhatOneOfficeDoes) {
    struct Case {
        const char* name;
        QString option;
        QString answer;      // for "x slide"
        QString victim;      // the deck at which the offices are killed; none: nothing is killed
        qint16 victimSlide;  // 0: as it is opened, else as this slide of it is asked for
        int images;          // files written
    };
    const QString gamma = paths.at(3);
    const std::vector<Case> cases = {
        {"each slide", option::EachSlide, {}, {}, 0, 3 + 4 + 3 + 1 + 4},
        {"each slide, offices killed at Gamma", option::EachSlide, {}, gamma, 0, 3 + 4 + 1 + 4},
        {"first slide, offices killed at Gamma's first", option::FirstSlide, {}, gamma, 1, 4},
        {"second slide", option::SecondSlide, {}, {}, 0, 4},
        {"x slide 2, offices killed at Gamma", option::XSlide, QStringLiteral("2"), gamma, 0, 3},
        // Gamma's first slide image is kept, and no joined image of it written.
        {"joined, offices killed at Gamma's second", option::AllSlidesAsOne, {}, gamma, 2, 4 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KilledOfficeJob one = runJob(1, c.option, c.answer, c.victim, c.victimSlide);
        const KilledOfficeJob three = runJob(3, c.option, c.answer, c.victim, c.victimSlide);

        EXPECT_EQ(one.mostOffices, 1);
        EXPECT_EQ(three.mostOffices, 3) << "not every office was used";
        EXPECT_EQ(three.kills, c.victim.isEmpty() ? 0 : 1);

        // Compared in short first, so that a difference reads well.
        EXPECT_EQ(brief(three.boxes), brief(one.boxes));
        EXPECT_EQ(three.boxes, one.boxes);
        ASSERT_FALSE(one.boxes.isEmpty());
        EXPECT_EQ(one.boxes.last(), QStringLiteral("Done."));
        // The damaged deck is reported, and with the kill, Gamma's slides too.
        EXPECT_TRUE(one.boxes.filter(QStringLiteral("Damaged.pptx")).size() > 0);
        if (!c.victim.isEmpty()) {
            EXPECT_TRUE(one.boxes.filter(QStringLiteral("ended unexpectedly")).size() > 0);
        }

        const QStringList namesOne = one.writtenNames();
        EXPECT_EQ(three.writtenNames(), namesOne);
        EXPECT_EQ(namesOne.filter(QStringLiteral(".jpg")).size(), c.images);
        EXPECT_TRUE(namesOne.filter(QStringLiteral(".bmp")).isEmpty());
        for (const auto& [name, bytes] : one.written) {
            const auto other = three.written.find(name);
            if (other == three.written.end()) continue;
            EXPECT_TRUE(other->second == bytes) << name.toStdString() << " differs";
        }
    }
}

}  // namespace
