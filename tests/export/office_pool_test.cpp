// A save job with more offices than cores, loading the next decks ahead, writes exactly what a
// job with one office writes: the same images byte for byte, the same reports in the same order,
// for every save option, also around a damaged deck and offices killed in the middle of the job.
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

struct JobResult {
    QStringList reports;                    // every box, in order
    std::map<QString, QByteArray> written;  // file name -> bytes
    int mostOffices = 0;
    int kills = 0;
};

class OfficePoolJob : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = std::make_unique<SuiteDecks>(
            QList<std::pair<QString, DeckDesign>>{{QStringLiteral("Alpha"), deck4x3()},
                                                  {QStringLiteral("Beta"), deck16x9Hidden()},
                                                  {QStringLiteral("Gamma"), deck4x3()},
                                                  {QStringLiteral("Delta"), oneSlideDeck()},
                                                  {QStringLiteral("Epsilon"), deck16x9Hidden()}});
        const QString damaged =
            writeRandomBytes(decks->folder(), QStringLiteral("Damaged.pptx"), 20000, 7);
        // The damaged deck sits in the middle; the offices die once Gamma is open.
        paths =
            QStringList{(*decks)[0], (*decks)[1], damaged, (*decks)[2], (*decks)[3], (*decks)[4]};
    }
    static void TearDownTestSuite() { decks.reset(); }

    static JobResult runJob(int offices, const QString& option, const QString& answer,
                            const QString& victim, qint16 victimSlide) {
        QTemporaryDir out;
        FakeServices fakes;
        PrivateClipboard clipboard;
        QtEventLoop events;
        OfficeSettings settings;
        settings.offices = offices;
        JobResult result;
        {
            OfficeEngine office(clipboard, settings);
            KillingEngine engine(office, victim, victimSlide);
            qint16 imageLayout = 1;
            Form1 form(
                AppServices{engine, clipboard, fakes.prompts, fakes.fs, events, fakes.settings,
                            fakes.dialogs, fakes.shell, fakes.skin, [] {}, QString()},
                imageLayout);
            form.Form_Load();
            form.Text3->setText(out.path() + QLatin1Char('/'));
            for (const QString& path : paths) form.addFile(path);
            form.Combo1->setCurrentText(option);
            if (!answer.isEmpty()) fakes.prompts.inputAnswers.push_back(answer);
            fakes.prompts.messages.clear();
            form.saveJob().PushButton2_Click();
            result.mostOffices = engine.mostOffices;
            result.kills = engine.kills;
        }
        result.reports = fakes.prompts.texts();
        for (const QString& name : QDir(out.path()).entryList(QDir::Files, QDir::Name)) {
            QFile file(QDir(out.path()).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            result.written[name] = file.readAll();
        }
        return result;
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
        const JobResult one = runJob(1, c.option, c.answer, c.victim, c.victimSlide);
        const JobResult three = runJob(3, c.option, c.answer, c.victim, c.victimSlide);

        EXPECT_EQ(one.mostOffices, 1);
        EXPECT_EQ(three.mostOffices, 3) << "not every office was used";
        EXPECT_EQ(three.kills, c.victim.isEmpty() ? 0 : 1);

        // Compared in short first, so that a difference reads well.
        EXPECT_EQ(brief(three.reports), brief(one.reports));
        EXPECT_EQ(three.reports, one.reports);
        ASSERT_FALSE(one.reports.isEmpty());
        EXPECT_EQ(one.reports.last(), QStringLiteral("Done."));
        // The damaged deck is reported, and with the kill, Gamma's slides too.
        EXPECT_TRUE(one.reports.filter(QStringLiteral("Damaged.pptx")).size() > 0);
        if (!c.victim.isEmpty()) {
            EXPECT_TRUE(one.reports.filter(QStringLiteral("ended unexpectedly")).size() > 0);
        }

        QStringList namesOne, namesThree;
        for (const auto& [name, bytes] : one.written) namesOne << name;
        for (const auto& [name, bytes] : three.written) namesThree << name;
        EXPECT_EQ(namesThree, namesOne);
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
