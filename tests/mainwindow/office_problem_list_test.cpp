// A window job through the real office over a folder with two damaged decks, one protected by a
// password and one whose images would replace another's: each cause told once, as it happens or
// in one list after the job.
#include "common/paths.h"
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/problem_list_dialog.h"
#include "mainwindow/problem_timing.h"
#include "support/deck_fixtures.h"
#include "support/encrypted_deck.h"
#include "support/office_window.h"
#include "support/raw_files.h"
#include "support/suite_decks.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;
using namespace slidevane::fixtures;

namespace {

// Builds the folder once for the whole suite: decks from AlphaToEpsilon, plus a damaged .pptx and
// a broken .ppt of random bytes, a password-protected deck written raw, and a copy of the first
// deck under again/ with the same file name.
class OfficeProblemList : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = AlphaToEpsilon();
        const QDir folder(decks->folder());
        const QString damaged =
            writeRandomBytes(decks->folder(), QStringLiteral("Damaged.pptx"), 20000, 7);
        const QString broken =
            writeRandomBytes(decks->folder(), QStringLiteral("Broken.ppt"), 30000, 11);
        const QString locked = folder.filePath(QStringLiteral("Locked.ppt"));
        ASSERT_TRUE(WriteRaw(PathBytes(locked), EncryptedDeckBytes()));
        // The same name in a folder below: its images would replace Alpha's.
        ASSERT_TRUE(folder.mkdir(QStringLiteral("again")));
        const QString clash = folder.filePath(QStringLiteral("again/Alpha.pptx"));
        ASSERT_TRUE(QFile::copy((*decks)[0], clash));
        // This order sets the order of the reports: Alpha, Damaged, the fourth deck, Locked,
        // Broken, and the clashing copy last, after Alpha has already been saved.
        files = {(*decks)[0], damaged, (*decks)[3], locked, broken, clash};
    }
    // Resetting the shared decks at suite end destroys them once both tests have run.
    static void TearDownTestSuite() { decks.reset(); }

    // Alpha's three slides and Delta's one.
    static constexpr int kImages = 4;

    static inline std::unique_ptr<SuiteDecks> decks;
    static inline QStringList files;
};

TEST_F(OfficeProblemList, AsTheyHappenOneBoxForEachCause) {
    QTemporaryDir out;
    OfficeWindow window;
    window.form->Text3->setText(out.path() + QLatin1Char('/'));
    window.runJob(option::EachSlide, files);

    const QStringList reports = window.fakes.prompts.failureTexts();
    // Four boxes, one per cause in file order; the joined texts are printed when the count is
    // wrong.
    ASSERT_EQ(reports.size(), 4) << reports.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Damaged.pptx")));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("Locked.ppt")));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("protected by a password")));
    EXPECT_TRUE(reports[2].contains(QStringLiteral("Broken.ppt")));
    EXPECT_TRUE(reports[3].startsWith(QStringLiteral("Nothing was saved for")));
    EXPECT_EQ(window.fakes.prompts.reportedLines(), (QStringList{"122", "122", "122", "124"}));
    const ShownMessage& done = window.fakes.prompts.messages.back();
    EXPECT_EQ(done.text, QStringLiteral("Done."));
    EXPECT_EQ(done.detail, QStringLiteral("4 images, 4 files with problems"));
    // Only Alpha's and Delta's images are written; the clashing copy adds no file.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), kImages);
}

TEST_F(OfficeProblemList, InOneListAtTheEndNoBoxAndOneListOfFour) {
    QTemporaryDir out;
    OfficeWindow window;
    WriteProblemTiming(window.fakes.settings, ProblemTiming::AtTheEnd);
    window.form->Text3->setText(out.path() + QLatin1Char('/'));
    QStringList heading;
    QStringList rows;
    // The hook runs when the dialog is shown modally, records its heading, its counts and each row
    // as file name and line, then closes it.
    window.fakes.prompts.onModal = [&](QDialog& shown) {
        auto* dialog = dynamic_cast<ProblemListDialog*>(&shown);
        ASSERT_NE(dialog, nullptr);
        heading << dialog->headingLabel->text() << dialog->countsLabel->text();
        for (int i = 0; i < dialog->list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog->list->topLevelItem(i);
            rows << QFileInfo(item->text(0)).fileName() + QLatin1Char('|') + item->text(1);
        }
        // The picture of the list in the README, made on request.
        const QString shots = qEnvironmentVariable("SLIDEVANE_SCREENSHOT_DIR");
        // A screenshot is saved only when SLIDEVANE_SCREENSHOT_DIR is set; otherwise the test
        // leaves no file.
        if (!shots.isEmpty()) {
            dialog->resize(1100, 300);
            dialog->grab().save(QDir(shots).filePath(QStringLiteral("problem-list.png")));
        }
        shown.close();
    };
    window.runJob(option::EachSlide, files);

    // With AtTheEnd no message box appears at all, not even the final Done.; its text moves into
    // the dialog heading.
    EXPECT_TRUE(window.fakes.prompts.messages.empty())
        << window.fakes.prompts.texts().join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_EQ(window.fakes.prompts.modalCount, 1);
    EXPECT_EQ(heading, (QStringList{"Done.", "4 images, 4 files with problems"}));
    // Same causes, same order and same lines as the boxes of the other test, now as rows.
    EXPECT_EQ(rows, (QStringList{"Damaged.pptx|122", "Locked.ppt|122", "Broken.ppt|122",
                                 "Alpha.pptx|124"}));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), kImages);
}

}  // namespace
