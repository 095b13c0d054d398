// A window job's problems: one box per cause as they happen, or one list after the job, and the
// job's last words with what it wrote.
#include "common/location_tags.h"
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/problem_list_dialog.h"
#include "mainwindow/problem_timing.h"
#include "mainwindow/resolution_choice.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Only the slide count is set; every other field keeps FakeDeck's defaults.
FakeDeck plainDeck(int slides) {
    FakeDeck deck;
    deck.slides = slides;
    return deck;
}

// The each-slide save's location tag. Reports put it right before the place's line text, and the
// problem list shows it trimmed.
const QString kEachSlide = QString(tags::Powerpoint_SaveEachSlideAsImage);

// The fixture starts the window with the output box pointing at a temporary folder. It lists four
// decks and chooses one image per slide.
class ProblemReports : public WindowFixture {
  protected:
    ProblemReports() {
        load();
        form->Text3->setText(out.path() + QLatin1Char('/'));
        // Good, unopenable, one slide that cannot be drawn, unopenable again.
        addDeck(QStringLiteral("a.pptx"), plainDeck(2));
        // A third field holding a message makes the deck fail to open with that message.
        addDeck(QStringLiteral("b.ppt"), FakeDeck{2, QSize(96, 54),
                                                  QStringLiteral("Cannot open "
                                                                 "b.ppt")});
        // The fifth field lists slides that cannot be drawn. Here slide 2 fails, while slides 1
        // and 3 are still saved.
        addDeck(QStringLiteral("c.pptx"), FakeDeck{3, QSize(96, 54), std::nullopt, 0, {2}});
        addDeck(QStringLiteral("d.pptx"), FakeDeck{1, QSize(96, 54), QStringLiteral("Locked")});
        form->Combo1->setCurrentText(option::EachSlide);
    }
    void addDeck(const QString& name, const FakeDeck& deck) {
        const QString path = QStringLiteral("/decks/") + name;
        fakes.engine.decks[path] = deck;
        form->addFile(path);
    }
    // The menu is built anew on each call and owned by the caller. The entry whose text matches
    // the timing is triggered, and the choice must then read back from the settings.
    void chooseTiming(ProblemTiming timing) {
        const std::unique_ptr<QMenu> menu = form->resolutionChoice->menu();
        for (QAction* action : menu->actions())
            if (action->text() == ProblemTimingText(timing)) action->trigger();
        ASSERT_EQ(ReadProblemTiming(fakes.settings), timing);
    }

    QTemporaryDir out;
};

TEST_F(ProblemReports, AsTheyHappenEachCauseIsOneBoxAndDoneSaysWhatWasWritten) {
    form->saveJob().PushButton2_Click();
    // Before, an unopenable deck also gave boxes for the count and the close that follow it.
    EXPECT_EQ(fakes.prompts.reportedLines(), (QStringList{"122", "126", "122"}));
    const QStringList reports = fakes.prompts.failureTexts();
    ASSERT_EQ(reports.size(), 3);
    // Report layout: the message, CR LF, the location tag directly followed by the line text, then
    // two CRs before whatever follows.
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Cannot open b.ppt\r\n") + kEachSlide +
                                      QStringLiteral("at line 122\r\r")));
    EXPECT_TRUE(reports[1].startsWith(QStringLiteral("Cannot draw slide 2\r\n")));
    EXPECT_TRUE(reports[2].startsWith(QStringLiteral("Locked\r\n")));
    ASSERT_FALSE(fakes.prompts.messages.empty());
    const ShownMessage& done = fakes.prompts.messages.back();
    EXPECT_EQ(done.text, QStringLiteral("Done."));
    // a gives 2 images, c gives 2 of its 3, and b and d give none, which makes 4. b, c and d count
    // as the 3 files with problems.
    EXPECT_EQ(done.detail, QStringLiteral("4 images, 3 files with problems"));
    // Reports as they happen are plain messages, so no modal dialog opens.
    EXPECT_EQ(fakes.prompts.modalCount, 0);
}

TEST_F(ProblemReports, InOneListAtTheEndNoBoxWaitsAndOneListFollowsTheJob) {
    chooseTiming(ProblemTiming::AtTheEnd);
    QStringList heading;
    QList<QStringList> rows;
    QString copied;
    // This runs while the list dialog is shown. It reads the heading and the rows, presses Copy,
    // and closes the dialog so that the job can return.
    fakes.prompts.onModal = [&](QDialog& shown) {
        auto* dialog = dynamic_cast<ProblemListDialog*>(&shown);
        ASSERT_NE(dialog, nullptr);
        heading << dialog->headingLabel->text() << dialog->countsLabel->text();
        for (int i = 0; i < dialog->list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog->list->topLevelItem(i);
            // Column 1 holds the line, so each row is reordered to file, message, tag, line.
            rows << QStringList{item->text(0), item->text(2), item->text(3), item->text(1)};
        }
        dialog->copyButton->click();
        copied = QGuiApplication::clipboard()->text();
        shown.close();
    };
    form->saveJob().PushButton2_Click();

    // In this timing even the closing "Done." is not a box; it becomes the list's heading.
    EXPECT_TRUE(fakes.prompts.messages.empty()) << fakes.prompts.texts().join('|').toStdString();
    EXPECT_EQ(fakes.prompts.modalCount, 1);
    EXPECT_EQ(heading, (QStringList{"Done.", "4 images, 3 files with problems"}));
    const QString tag = kEachSlide.trimmed();
    EXPECT_EQ(rows, (QList<QStringList>{{"/decks/b.ppt", "Cannot open b.ppt", tag, "122"},
                                        {"/decks/c.pptx", "Cannot draw slide 2", tag, "126"},
                                        {"/decks/d.pptx", "Locked", tag, "122"}}));
    // The copy has one line per problem, "file: message (tag and line)", with the tag untrimmed.
    EXPECT_EQ(copied, QStringLiteral("/decks/b.ppt: Cannot open b.ppt (%1at line 122)\n"
                                     "/decks/c.pptx: Cannot draw slide 2 (%1at line 126)\n"
                                     "/decks/d.pptx: Locked (%1at line 122)\n")
                          .arg(kEachSlide));

    // The next job starts with an empty list, and boxes outside a job are shown as ever.
    fakes.prompts.onModal = nullptr;
    // Clearing the list leaves e as the only deck, so the second job has no problems.
    form->ListView1->clear();
    addDeck(QStringLiteral("e.pptx"), plainDeck(1));
    form->saveJob().PushButton2_Click();
    // The count stays at 1: a job without problems opens no list. Its closing words come as an
    // ordinary message instead.
    EXPECT_EQ(fakes.prompts.modalCount, 1);
    ASSERT_EQ(fakes.prompts.messages.size(), 1u);
    EXPECT_EQ(fakes.prompts.messages[0].detail, QStringLiteral("1 image, no problems"));
}

// A failure that ends the job early (the output folder went away) leaves the files after it
// untouched; the last words say how many and why.
TEST_F(ProblemReports, AJobEndedEarlySaysWhyTheFilesAfterItWereNotAttempted) {
    const QString output = out.path();
    // onYield runs whenever the job yields to the event loop. As soon as a's second image exists,
    // the whole output folder is removed, so every later write finds no folder.
    fakes.events.onYield = [&] {
        if (QFile::exists(output + "/a_Slide2.jpg")) QDir(output).removeRecursively();
    };
    form->saveJob().PushButton2_Click();
    fakes.events.onYield = nullptr;
    ASSERT_FALSE(fakes.prompts.messages.empty());
    const ShownMessage& done = fakes.prompts.messages.back();
    EXPECT_EQ(done.text, QStringLiteral("Done."));
    // a gives 2 images and b fails to open. c fails on the missing folder, which ends the job, so
    // d is never tried.
    EXPECT_EQ(done.detail, QStringLiteral("2 images, 2 files with problems, 1 file not "
                                          "attempted: the output folder is gone"));
}

TEST_F(ProblemReports, TheChoiceIsRememberedAndChecked) {
    // Only checked "Show problems" entries are collected; the resolution and format entries in the
    // same menu are ignored.
    const auto checked = [&] {
        QStringList texts;
        const std::unique_ptr<QMenu> menu = form->resolutionChoice->menu();
        for (QAction* action : menu->actions())
            if (action->isChecked() && action->text().startsWith(QStringLiteral("Show problems")))
                texts << action->text();
        return texts;
    };
    EXPECT_EQ(checked(), QStringList{"Show problems: as they happen"});
    chooseTiming(ProblemTiming::AtTheEnd);
    EXPECT_EQ(fakes.settings.values.value(QStringLiteral("ShowProblems")), "AtTheEnd");
    // load starts a new window over the same settings, so the stored timing must come back
    // checked.
    load();
    EXPECT_EQ(checked(), QStringList{"Show problems: in one list at the end"});
    chooseTiming(ProblemTiming::AsTheyHappen);
    EXPECT_EQ(checked(), QStringList{"Show problems: as they happen"});
}

}  // namespace
