// The "Start Saving" job on the real main window, with the scriptable application.
#include "common/paths.h"
#include "export/image_option_dialog.h"
#include "export/image_resolution.h"
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "mainwindow/resolution_choice.h"
#include "platform/file_system.h"
#include "platform/progress_bar.h"
#include "support/fakes.h"
#include "support/small_disk.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Expected prompt texts, compared exactly against prompts.texts(); kMayBeOpen must keep its mixed
// "\r" and "\r\n" separators to match what the job shows.
const QString kNoFiles = QStringLiteral("No files added.");
const QString kNoFolder = QStringLiteral("Folder does not exist. Please select another folder.");
const QString kNotNumeric = QStringLiteral("Must be a numeric entry.");
const QString kDone = QStringLiteral("Done.");
const QString kStop = QStringLiteral("Stop after the current file?");
const QString kMayBeOpen = QStringLiteral(
    "PowerPoint may be open. It is recommended that you close PowerPoint first.\r"
    "Use Ctrl+Alt+Del > Task Manager > POWERPNT.EXE if necessary.\r\n\r\n"
    "Would you like to proceed anyway?");

// Each test gets a new Form1 built on its own FakeServices, loaded, and pointed at an empty
// temporary output folder, so no output or messages carry over between tests.
class SaveJob : public ::testing::Test {
  protected:
    SaveJob() {
        // The window keeps hold of imageLayout and writes the job's layout into it, which is why
        // tests read imageLayout after a job (1 after a plain run, 2 after the dialog picks
        // Option2).
        form = std::make_unique<Form1>(fakes.services(), imageLayout);
        form->Form_Load();
        // The folder text ends in a slash here; the read-only test shows the job also takes the
        // same folder without one.
        form->Text3->setText(out.path() + QLatin1Char('/'));
        // Form_Load's start-up check already logged a "create" (see the start-up test); clearing
        // the log keeps that out of counts such as engine.log.count("create").
        engine.log.clear();
    }

    // Registers a deck with the given slide count and 64 x 48 slides at "/decks/<name>" and adds
    // it to the window's list; adding one name twice gives two list entries for the same path.
    QString addDeck(const QString& name, int slides) {
        const QString path = QStringLiteral("/decks/") + name;
        engine.decks[path] = FakeDeck{slides, QSize(64, 48), std::nullopt};
        form->addFile(path);
        return path;
    }
    void choose(const QString& option) { form->Combo1->setCurrentText(option); }
    // Only files, sorted by name, so expectations are written alphabetically whatever order the
    // job wrote them in.
    QStringList written() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir out;
    FakeServices fakes;
    // These references bind into fakes, which is declared just above and so is built before them.
    FakeEngine& engine = fakes.engine;
    FakePrompts& prompts = fakes.prompts;
    FakeEventLoop& events = fakes.events;
    // 7 is a value no job in these tests stores (they store 1 or 2), so a 7 left after a job shows
    // the job never reached the layout step.
    qint16 imageLayout = 7;
    // Declared last, so it is built after imageLayout holds 7 and destroyed first, while the
    // services and layout it refers to still exist.
    std::unique_ptr<Form1> form;
};

}  // namespace

// Traced cases: no decks gives "No files added."; a missing folder, a path that is a regular file,
// or a blank box gives the folder message; one deck into the real output folder gives "Done.".
// Every message is a bare OK box.
TEST_F(SaveJob, PlainMessagesAreOkBoxesWithoutIconOrTitle) {
    const struct {
        int files;
        const char* folder;  // relative to the output folder; "<file>" names a file
        QStringList expected;
    } cases[] = {
        {0, "/", {kNoFiles}},       {1, "/missing/", {kNoFolder}},
        {1, "<file>", {kNoFolder}}, {1, "", {kNoFolder}},
        {1, "/", {kDone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The fixture's window is reused across cases, so the list and the recorded messages are
        // emptied each pass.
        form->ListView1->clear();
        prompts.messages.clear();
        for (int i = 0; i < c.files; ++i) addDeck(QStringLiteral("d.pptx"), 1);
        const QString folder = QString::fromUtf8(c.folder);
        // A real file makes the path exist but not be a folder; the job must still refuse it.
        if (folder == "<file>") {
            QFile file(out.filePath("file"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            form->Text3->setText(file.fileName());
        } else {
            // A blank case sets a null text, not the bare output path, so the box is truly empty.
            form->Text3->setText(folder.isEmpty() ? QString() : out.path() + folder);
        }
        // 42 marks the progress bar so a refused job can be shown to leave it alone.
        form->ProgressBar1->setValue(42);
        imageLayout = 7;
        form->saveJob().PushButton2_Click();
        EXPECT_EQ(prompts.texts(), c.expected);
        for (const auto& m : prompts.messages) {
            EXPECT_EQ(m.buttons, Prompts::Buttons::Ok);
            EXPECT_EQ(m.icon, Prompts::Icon::None);
            EXPECT_TRUE(m.title.isEmpty());
        }
        EXPECT_FALSE(form->IsSaving());
        // Only refusals are checked for untouched state; a finished job resets progress and layout
        // itself, as the next test shows.
        if (c.expected.first() != kDone) {  // refused jobs leave everything as it was
            EXPECT_EQ(imageLayout, 7);
            EXPECT_EQ(form->ProgressBar1->value(), 42);
            EXPECT_EQ(form->mousePointer(), 0);
        }
    }
}

// With three decks the bar shows position over count as a truncated percent before each file: 1/3
// gives 33, 2/3 gives 66, 3/3 gives 100, with pointer 11 while busy; afterwards it is back to 0
// and the default pointer.
TEST_F(SaveJob, ProgressShowsBeforeEachFileAndResetsAfterwards) {
    addDeck(QStringLiteral("a.pptx"), 1);
    addDeck(QStringLiteral("b.pptx"), 2);
    addDeck(QStringLiteral("c.pptx"), 1);
    QStringList seen;
    // Runs on every yield the job makes; several yields per file give repeated snapshots, so
    // duplicates are dropped below, keeping first-seen order.
    events.onYield = [&] {
        // The job's own yield comes before the export; the deletions yield too.
        seen << QString::number(form->ProgressBar1->value()) + " " + form->ProgressBar1->text() +
                    " " + QString::number(form->mousePointer());
    };
    form->saveJob().PushButton2_Click();
    seen.removeDuplicates();
    EXPECT_EQ(seen, (QStringList{"33 Processing: a.pptx 11", "66 Processing: b.pptx 11",
                                 "100 Processing: c.pptx 11"}));
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_EQ(form->mousePointer(), pointer::Default);
    // Checking both pins pointer::Default to the value 0 that the refusal tests expect.
    EXPECT_EQ(form->mousePointer(), 0);
    EXPECT_EQ(prompts.texts(), QStringList{kDone});
    // Each image is named base name, "_Slide", slide number and ".jpg"; b.pptx has two slides, so
    // two files.
    EXPECT_EQ(written(),
              (QStringList{"a_Slide1.jpg", "b_Slide1.jpg", "b_Slide2.jpg", "c_Slide1.jpg"}));
    // A finished EachSlide job leaves layout 1.
    EXPECT_EQ(imageLayout, 1);
}

// The first yield clicks Start again while the job runs; that nested click must return at once, so
// there is only one "Done." and two creates, one per deck of the single job.
TEST_F(SaveJob, ASecondClickDuringAJobDoesNothing) {
    addDeck(QStringLiteral("a.pptx"), 1);
    addDeck(QStringLiteral("b.pptx"), 1);
    int nested = 0;
    events.onYield = [&] {
        // Only the first yield clicks, so the test cannot recurse without end.
        if (nested++ == 0) form->saveJob().PushButton2_Click();
    };
    form->saveJob().PushButton2_Click();
    EXPECT_EQ(prompts.texts(), QStringList{kDone});
    EXPECT_EQ(engine.log.count("create"), 2);
    EXPECT_FALSE(form->IsSaving());
}

namespace {

// sendEvent delivers synchronously, so any stop question is asked and answered before this
// returns.
void pressEscape(QWidget* on) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(on, &press);
}

// Triggers the "Stop" entry of the save options' menu; false when the menu has none.
bool pickStop(Form1& form) {
    // menu() hands over ownership, so the menu is deleted when this function returns; it is built
    // as the save options stand at the time of the call.
    const std::unique_ptr<QMenu> menu = form.resolutionChoice->menu();
    for (QAction* action : menu->actions())
        if (action->text() == kStopJob) {
            // trigger() runs the Stop handler synchronously, inside the job's yield.
            action->trigger();
            return true;
        }
    return false;
}

}  // namespace

// Four decks (1, 2, 1 and 1 slides). A Yes while b.pptx is saving lets b finish both images and
// then ends before c, giving the first three names; No lets all five be written. In every case the
// question comes first and "Done." still follows.
TEST_F(SaveJob, StoppingAsksAndYesEndsTheJobAfterTheFileBeingSaved) {
    addDeck(QStringLiteral("a.pptx"), 1);
    addDeck(QStringLiteral("b.pptx"), 2);
    addDeck(QStringLiteral("c.pptx"), 1);
    addDeck(QStringLiteral("d.pptx"), 1);
    const QStringList all{"a_Slide1.jpg", "b_Slide1.jpg", "b_Slide2.jpg", "c_Slide1.jpg",
                          "d_Slide1.jpg"};
    const struct {
        const char* how;
        std::function<void()> ask;
        Prompts::Answer answer;
        QStringList written;
    } cases[] = {
        {"Escape on the window", [&] { pressEscape(form.get()); }, Prompts::Answer::Yes,
         QStringList(all.mid(0, 3))},
        {"Escape on the file list", [&] { pressEscape(form->ListView1); }, Prompts::Answer::Yes,
         QStringList(all.mid(0, 3))},
        {"Stop in the menu", [&] { EXPECT_TRUE(pickStop(*form)); }, Prompts::Answer::Yes,
         QStringList(all.mid(0, 3))},
        {"answered No", [&] { pressEscape(form.get()); }, Prompts::Answer::No, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Earlier cases' images are removed so each case's expectation lists only its own output.
        for (const QString& f : written()) QFile::remove(out.filePath(f));
        prompts.messages.clear();
        // The queued answer is what the stop question receives.
        prompts.yesNoAnswers = {c.answer};
        bool asked = false;
        // While b.pptx is being saved.
        events.onYield = [&] {
            // The label is set before each file's export, so this fires during b.pptx; asked keeps
            // it to one question.
            if (!asked && form->ProgressBar1->text() == QStringLiteral("Processing: b.pptx")) {
                asked = true;
                c.ask();
            }
        };
        form->saveJob().PushButton2_Click();
        EXPECT_TRUE(asked);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(prompts.texts(), (QStringList{kStop, kDone}));
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_EQ(prompts.messages[0].buttons, Prompts::Buttons::YesNo);
        // A stop the user confirms is not a failure, so no failure report is made.
        EXPECT_TRUE(prompts.failureTexts().isEmpty());
        EXPECT_FALSE(form->IsSaving());
        EXPECT_EQ(form->mousePointer(), 0);
        EXPECT_EQ(form->mousePointer(), pointer::Default);
    }
    // The next job runs in full.
    events.onYield = nullptr;
    prompts.messages.clear();
    form->saveJob().PushButton2_Click();
    EXPECT_EQ(prompts.texts(), QStringList{kDone});
    EXPECT_EQ(written(), all);
}

// Outside a job, Escape raises no question and the menu has no Stop entry to pick.
TEST_F(SaveJob, WithoutAJobEscapeAsksNothingAndTheMenuOffersNoStop) {
    addDeck(QStringLiteral("a.pptx"), 1);
    pressEscape(form.get());
    EXPECT_FALSE(pickStop(*form));
    EXPECT_TRUE(prompts.messages.empty());
}

// Cancelling the slide-number prompt (nullopt) ends the job before the engine is told anything. In
// the second case "abc" and an empty answer each get the numeric message and a new prompt until
// the cancel.
TEST_F(SaveJob, CancelOnTheSlideNumberEndsTheJobBeforeItStarts) {
    addDeck(QStringLiteral("a.pptx"), 3);
    choose(option::XSlide);
    const struct {
        std::vector<std::optional<QString>> answers;
        QStringList messages;
    } cases[] = {
        {{std::nullopt}, {}},
        {{QStringLiteral("abc"), QString(), std::nullopt}, {kNotNumeric, kNotNumeric}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.size());
        prompts.messages.clear();
        prompts.inputAnswers.assign(c.answers.begin(), c.answers.end());
        form->saveJob().PushButton2_Click();
        // An empty queue proves every queued answer was asked for and used.
        EXPECT_TRUE(prompts.inputAnswers.empty());
        EXPECT_EQ(prompts.texts(), c.messages);
        EXPECT_TRUE(written().isEmpty());
        // engine.expected records each (file list, slide) hint the job gives before exporting;
        // empty means the job never got that far.
        EXPECT_TRUE(engine.expected.isEmpty());
        EXPECT_EQ(engine.log.count("create"), 0);
        EXPECT_FALSE(form->IsSaving());
        EXPECT_EQ(form->mousePointer(), 0);
    }
}

// Options map to the slide hint: every slide 0, first 1, second 2, X the entered number rounded
// half to even (2.5 gives 2, 3.5 gives 4). " 1 " is accepted after two rejects; 9 on a four-slide
// deck writes nothing and says nothing but is still the hint.
TEST_F(SaveJob, DispatchesByTheOptionText) {
    const struct {
        QString option;
        QStringList answers;
        QStringList expectedFiles;
        QStringList expectedMessages;
        qint16 expectedSlide;  // what the engine is told the job copies (0: every slide)
    } cases[] = {
        {option::EachSlide,
         {},
         {"d_Slide1.jpg", "d_Slide2.jpg", "d_Slide3.jpg", "d_Slide4.jpg"},
         {kDone},
         0},
        {option::FirstSlide, {}, {"d_Slide1.jpg"}, {kDone}, 1},
        {option::SecondSlide, {}, {"d_Slide2.jpg"}, {kDone}, 2},
        {option::XSlide, {"3"}, {"d_Slide3.jpg"}, {kDone}, 3},
        {option::XSlide, {"2.5"}, {"d_Slide2.jpg"}, {kDone}, 2},
        {option::XSlide, {"3.5"}, {"d_Slide4.jpg"}, {kDone}, 4},
        {option::XSlide,
         {"", "abc", " 1 "},
         {"d_Slide1.jpg"},
         {kNotNumeric, kNotNumeric, kDone},
         1},
        {option::XSlide, {"9"}, {}, {kDone}, 9},  // beyond the count: nothing, silently
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.toStdString() + " " + c.answers.join(',').toStdString());
        for (const QString& f : written()) QFile::remove(out.filePath(f));
        form->ListView1->clear();
        prompts.messages.clear();
        prompts.inputPrompts.clear();
        addDeck(QStringLiteral("d.pptx"), 4);
        choose(c.option);
        prompts.inputAnswers.assign(c.answers.begin(), c.answers.end());
        form->saveJob().PushButton2_Click();
        EXPECT_EQ(written(), c.expectedFiles);
        EXPECT_EQ(prompts.texts(), c.expectedMessages);
        // One prompt per queued answer, each with the same text.
        EXPECT_EQ(prompts.inputPrompts.size(), c.answers.size());
        for (const QString& asked : prompts.inputPrompts)
            EXPECT_EQ(asked, QStringLiteral("Enter X: |Input X"));
        ASSERT_FALSE(engine.expected.isEmpty());
        // The hint carries the deck path exactly as it was listed.
        EXPECT_EQ(engine.expected.last().first, QStringList{"/decks/d.pptx"});
        EXPECT_EQ(engine.expected.last().second, c.expectedSlide);
    }
}

// One hint per job, holding every listed path in list order and slide 0 for EachSlide.
TEST_F(SaveJob, TheEngineIsToldTheFilesInListOrderOnce) {
    const QString a = addDeck(QStringLiteral("a.pptx"), 1);
    const QString b = addDeck(QStringLiteral("b.pptx"), 2);
    const QString c = addDeck(QStringLiteral("c.pptx"), 1);
    choose(option::EachSlide);
    form->saveJob().PushButton2_Click();
    ASSERT_EQ(engine.expected.size(), 1);
    EXPECT_EQ(engine.expected.first().first, (QStringList{a, b, c}));
    EXPECT_EQ(engine.expected.first().second, 0);
}

// 40000 does not fit the job's 16-bit slide number (at most 32767), so converting it fails with
// "Overflow"; that is reported once for each of the two files, the job still ends with "Done.",
// and no image or hint is made.
TEST_F(SaveJob, AnOutOfRangeSlideNumberIsReportedOncePerFileAndTheJobEnds) {
    addDeck(QStringLiteral("a.pptx"), 1);
    addDeck(QStringLiteral("b.pptx"), 1);
    choose(option::XSlide);
    prompts.inputAnswers = {QStringLiteral("40000")};
    form->saveJob().PushButton2_Click();
    const QStringList reports = prompts.failureTexts();
    ASSERT_EQ(reports.size(), 2);
    for (const QString& r : reports)
        EXPECT_TRUE(r.startsWith(
            "Overflow\r\nin Pelmora2021/08/31.Form1.PushButton2_Click at line 156\r\r"));
    EXPECT_EQ(prompts.texts().last(), kDone);
    EXPECT_TRUE(written().isEmpty());
    // A number the job cannot use is no hint either, and adds no report.
    EXPECT_TRUE(engine.expected.isEmpty());
}

TEST_F(SaveJob, NoOptionSelectedRunsThroughAndExportsNothing) {
    addDeck(QStringLiteral("a.pptx"), 2);
    // Index -1 leaves an empty text that matches no option, so the job walks the list without
    // touching the engine and still ends with "Done.".
    form->Combo1->setCurrentIndex(-1);
    form->saveJob().PushButton2_Click();
    EXPECT_EQ(prompts.texts(), QStringList{kDone});
    EXPECT_TRUE(engine.log.isEmpty());
    EXPECT_TRUE(engine.expected.isEmpty());
}

// With two decks the joined-image option shows the layout dialog once per job, not once per deck;
// picking Option2 and OK stores layout 2.
TEST_F(SaveJob, TheJoinedImageOptionShowsTheLayoutDialogOnce) {
    addDeck(QStringLiteral("a.pptx"), 1);
    addDeck(QStringLiteral("b.pptx"), 1);
    int shown = 0;
    prompts.onModal = [&](QDialog& dialog) {
        // The job stores layout 1 before showing the dialog, so closing it unchanged keeps 1.
        EXPECT_EQ(imageLayout, 1);  // set before the dialog can change it
        ++shown;
        // dynamic_cast on a reference throws std::bad_cast if the dialog is some other class,
        // failing the test.
        auto& options = dynamic_cast<Form2&>(dialog);
        options.Option2->setChecked(true);
        options.PushButton1->click();
    };
    choose(option::AllSlidesAsOne);
    form->saveJob().PushButton2_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(imageLayout, 2);
    EXPECT_EQ(prompts.texts().last(), kDone);
}

// Closing the dialog without OK keeps layout 1 and the job still finishes.
TEST_F(SaveJob, TheLayoutDialogIsTheImageOptionDialog) {
    addDeck(QStringLiteral("a.pptx"), 1);
    QString shownTitle;
    prompts.onModal = [&](QDialog& dialog) {
        shownTitle = dialog.windowTitle();
        dialog.close();  // closed without OK: top to bottom
    };
    choose(option::AllSlidesAsOne);
    form->saveJob().PushButton2_Click();
    EXPECT_EQ(prompts.modalCount, 1);
    EXPECT_EQ(shownTitle, QStringLiteral("Image Option"));
    EXPECT_EQ(imageLayout, 1);
    EXPECT_EQ(prompts.texts().last(), kDone);
}

// Only kGenuineName raises the question; a differently cased name or another program's name runs
// straight to "Done.". No ends the job silently with layout and pointer untouched; Yes continues.
TEST_F(SaveJob, ARunningInstanceIsAskedAbout) {
    addDeck(QStringLiteral("a.pptx"), 1);
    const struct {
        std::optional<QString> runningName;
        std::optional<Prompts::Answer> answer;
        QStringList expected;
    } cases[] = {
        {std::nullopt, std::nullopt, {kDone}},
        {kGenuineName, Prompts::Answer::No, {kMayBeOpen}},
        {kGenuineName, Prompts::Answer::Yes, {kMayBeOpen, kDone}},
        {QStringLiteral("Microsoft Powerpoint"), std::nullopt, {kDone}},  // not genuine
        {QStringLiteral("LibreOffice"), std::nullopt, {kDone}},
    };
    for (const auto& c : cases) {
        prompts.messages.clear();
        engine.runningName = c.runningName;
        // An answer is queued only for cases that ask, so an unexpected question cannot take it.
        if (c.answer) prompts.yesNoAnswers = {*c.answer};
        imageLayout = 7;
        form->saveJob().PushButton2_Click();
        EXPECT_EQ(prompts.texts(), c.expected);
        if (c.answer == Prompts::Answer::No) {
            EXPECT_EQ(imageLayout, 7);  // ended silently, nothing changed
            EXPECT_EQ(form->mousePointer(), 0);
        }
        if (!prompts.messages.empty() && prompts.messages[0].text == kMayBeOpen) {
            EXPECT_EQ(prompts.messages[0].buttons, Prompts::Buttons::YesNo);
            EXPECT_EQ(prompts.messages[0].icon, Prompts::Icon::None);
        }
        EXPECT_FALSE(form->IsSaving());
    }
}

// The Yes/No box throws; the job catches it, files one failure report that starts with the
// exception text, and then carries on to write the image and say "Done.".
TEST_F(SaveJob, AFailingRunningInstanceQuestionIsReportedAndTheJobGoesOn) {
    addDeck(QStringLiteral("a.pptx"), 1);
    engine.runningName = kGenuineName;
    prompts.onMessage = [](const ShownMessage& m) {
        if (m.buttons == Prompts::Buttons::YesNo) throw std::runtime_error("The box failed");
    };
    form->saveJob().PushButton2_Click();
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "The box failed\r\nin Pelmora2021/08/31.Form1.PushButton2_Click at line 108\r\r"));
    EXPECT_EQ(prompts.texts().last(), kDone);
    EXPECT_EQ(written(), QStringList{"a_Slide1.jpg"});
}

// A separate set of services whose engine cannot be created: Form_Load shows the not-installed
// message once as a bare OK box and ends the program, while the fixture's own window, built on
// other services, is unaffected.
TEST_F(SaveJob, TheStartUpCheckEndsTheProgramWithoutTheApplication) {
    FakeServices start;
    FakePrompts& startPrompts = start.prompts;
    FakeEngine& missing = start.engine;
    missing.createFails = true;
    qint16 layout = 0;
    Form1 window(start.services(), layout);
    window.Form_Load();
    EXPECT_TRUE(start.programEnded);
    ASSERT_EQ(startPrompts.messages.size(), 1u);
    EXPECT_EQ(startPrompts.messages[0].text,
              QStringLiteral("PowerPoint is not installed on this computer. You need to have it "
                             "installed to use this software without error."));
    EXPECT_EQ(startPrompts.messages[0].buttons, Prompts::Buttons::Ok);
    EXPECT_EQ(startPrompts.messages[0].icon, Prompts::Icon::None);
    EXPECT_FALSE(fakes.programEnded);  // the window of the fixture found its application
    // The engine log holds only the failed "create", with no quit call following it.
    EXPECT_EQ(missing.log, QStringList{"create"});  // a probe only: no quit
}

// Images scale by dpi/96: 150 gives 64*150/96 = 100 by 75, 300 gives 200 x 150, 600 gives 400 x
// 300; 700 and "abc" fall back to 64 x 48. A stored width wins and keeps the aspect: 320 gives 240
// high, 33 gives 24.75, rounded to 25. Widths "", "0" and "65501" are ignored in favour of the
// dpi.
TEST_F(SaveJob, EveryOptionMakesItsImagesAtTheStoredResolutionOrWidth) {
    // The fake decks' slides are 64 x 48 pixels at 96 dpi: two thirds by one half inch.
    const struct {
        const char* stored;  // nullptr: none stored
        const char* width;   // in pixels; nullptr: none stored
        QSize size;
    } cases[] = {
        {nullptr, nullptr, {64, 48}}, {"96", nullptr, {64, 48}},    {"150", nullptr, {100, 75}},
        {"300", nullptr, {200, 150}}, {"600", nullptr, {400, 300}}, {"700", nullptr, {64, 48}},
        {"abc", nullptr, {64, 48}},   {"300", "320", {320, 240}},   {nullptr, "33", {33, 25}},
        {"150", "", {100, 75}},       {"150", "0", {100, 75}},      {"150", "65501", {100, 75}},
    };
    addDeck(QStringLiteral("deck.pptx"), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " dpi, width " +
                     (c.width ? c.width : "(none)"));
        // Both keys are cleared first so one case's settings cannot leak into the next.
        fakes.settings.values.remove(kResolutionSetting);
        fakes.settings.values.remove(kPixelWidthSetting);
        if (c.stored) fakes.settings.values[kResolutionSetting] = QString::fromLatin1(c.stored);
        if (c.width) fakes.settings.values[kPixelWidthSetting] = QString::fromLatin1(c.width);

        for (const QString& option : {option::EachSlide, option::FirstSlide, option::SecondSlide,
                                      option::XSlide, option::AllSlidesAsOne}) {
            SCOPED_TRACE(option.toStdString());
            // The folder is remade for each option so the check sees only that option's images.
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());
            choose(option);
            // Slide 2 exists in the two-slide deck, so X writes one image.
            if (option == option::XSlide) prompts.inputAnswers = {QStringLiteral("2")};
            prompts.messages.clear();
            form->saveJob().PushButton2_Click();
            EXPECT_EQ(prompts.texts(), QStringList{kDone});
            const QStringList files = written();
            ASSERT_FALSE(files.isEmpty());
            for (const QString& file : files) {
                // The joined image stacks both slides with 3 pixels more: for 150 dpi, 100 by
                // 75*2+3 = 153.
                const QSize expected = option == option::AllSlidesAsOne
                                           ? QSize(c.size.width(), c.size.height() * 2 + 3)
                                           : c.size;
                EXPECT_EQ(QImage(out.filePath(file)).size(), expected) << file.toStdString();
            }
        }
    }
    // The job reads both settings but never writes either key.
    EXPECT_FALSE(fakes.settings.writes.join(' ').contains(kResolutionSetting));
    EXPECT_FALSE(fakes.settings.writes.join(' ').contains(kPixelWidthSetting));
}

// The format chosen in the window's menu is what every save option writes, by name and kind;
// two decks of one base name collide by the names of that format.
TEST_F(SaveJob, EverySaveOptionWritesTheFormatChosenInTheWindow) {
    // Two decks share the base name "talk" in different folders and formats, so the second deck's
    // names collide with the first's.
    addDeck(QStringLiteral("a/talk.pptx"), 2);
    addDeck(QStringLiteral("b/talk.odp"), 2);
    const struct {
        QString option;
        QStringList stems;
    } options[] = {
        {option::EachSlide, {"talk_Slide1", "talk_Slide2"}},
        {option::AllSlidesAsOne, {"talk"}},
        {option::FirstSlide, {"talk_Slide1"}},
        {option::SecondSlide, {"talk_Slide2"}},
        {option::XSlide, {"talk_Slide2"}},
    };
    // chooseFormat sets the window's format; ImageFormat gives the matching extension and name,
    // and QImageReader reads the written bytes to confirm the real format, not just the extension.
    for (const ImageKind kind : {ImageKind::Png, ImageKind::Jpeg}) {
        form->resolutionChoice->chooseFormat(kind);
        const ImageFormat format(kind);
        for (const auto& o : options) {
            SCOPED_TRACE(format.name().toStdString() + " " + o.option.toStdString());
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());
            prompts.messages.clear();
            choose(o.option);
            if (o.option == option::XSlide) prompts.inputAnswers = {QStringLiteral("2")};
            form->saveJob().PushButton2_Click();
            QStringList expected;
            for (const QString& stem : o.stems) expected << stem + format.extension();
            EXPECT_EQ(written(), expected);
            for (const QString& name : written())
                EXPECT_EQ(QImageReader(out.filePath(name)).format(), format.name().toLatin1());
            const QStringList reports = prompts.failureTexts();
            // Each run reports the collision exactly once; the second deck writes nothing.
            ASSERT_EQ(reports.size(), 1) << prompts.texts().join('\n').toStdString();
            EXPECT_TRUE(reports[0].contains(QStringLiteral("its images would replace those of")));
            EXPECT_EQ(prompts.texts().last(), kDone);
        }
    }
}

// Three decks named "talk": the first wins, and both the second and the ".ppt" one are reported,
// naming themselves and the first deck's full path; other.pptx is written normally.
TEST_F(SaveJob, DecksOfOneBaseNameAreReportedOnceAndNothingIsReplaced) {
    choose(option::EachSlide);
    const QString first = addDeck(QStringLiteral("a/talk.pptx"), 3);
    const QString second = addDeck(QStringLiteral("b/talk.pptx"), 2);
    const QString older = addDeck(QStringLiteral("talk.ppt"), 5);
    const QString other = addDeck(QStringLiteral("other.pptx"), 1);
    // Clicking the real button must reach the same job as calling PushButton2_Click.
    form->PushButton2->click();
    const QStringList reports = prompts.failureTexts();
    ASSERT_EQ(reports.size(), 2) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(reports[0].startsWith("Nothing was saved for \"" + second +
                                      "\": its images would replace those of \"" + first +
                                      "\", saved earlier in this job.\r\n"))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[1].startsWith("Nothing was saved for \"" + older + "\""));
    // Both reports come from the same reporting point in the job, given as "124".
    EXPECT_EQ(prompts.reportedLines(), (QStringList{"124", "124"}));
    EXPECT_EQ(written(), (QStringList{"other_Slide1.jpg", "talk_Slide1.jpg", "talk_Slide2.jpg",
                                      "talk_Slide3.jpg"}));
    // The images are the first deck's: nothing of the second one was copied.
    EXPECT_EQ(engine.log.filter(QStringLiteral("copy")).size(), 4);
    EXPECT_EQ(prompts.texts().last(), kDone);

    // A new job starts afresh: the same deck again replaces its own images without a word.
    prompts.messages.clear();
    form->ListView1->clear();
    addDeck(QStringLiteral("a/talk.pptx"), 3);
    addDeck(QStringLiteral("a/talk.pptx"), 3);
    form->PushButton2->click();
    EXPECT_TRUE(prompts.failureTexts().isEmpty());
}

// A folder that takes no file is found by making one when the job starts: one message naming
// the folder and the cause, and no presentation is opened or drawn (none is even loaded ahead),
// instead of a failed write after every slide of every deck.
TEST_F(SaveJob, ATemporaryFolderThatCannotBeUsedIsSaidOnceBeforeAnyDeckIsDrawn) {
    // TMPDIR is pointed at a subfolder of a fresh directory that was never made, so the job's
    // trial file there cannot be created.
    QTemporaryDir scratch;
    const QByteArray before = qgetenv("TMPDIR");
    const QString missing = scratch.path() + QStringLiteral("/gone");
    qputenv("TMPDIR", PathBytes(missing));
    addDeck(QStringLiteral("A.pptx"), 3);
    addDeck(QStringLiteral("B.pptx"), 2);
    form->saveJob().PushButton2_Click();
    // TMPDIR is restored before any check so a failing expectation cannot leave it broken for
    // later tests.
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);
    EXPECT_EQ(prompts.texts(),
              QStringList{QStringLiteral("Cannot start the office: the temporary folder \"%1\" "
                                         "(TMPDIR) cannot be used: No such file or directory. Set "
                                         "TMPDIR to a folder you can write in.")
                              .arg(missing)});
    // Nothing reached the engine: the folder was tried before any deck was opened.
    EXPECT_TRUE(engine.log.isEmpty()) << engine.log.join(' ').toStdString();
    EXPECT_TRUE(engine.expected.isEmpty());
    EXPECT_FALSE(form->IsSaving());
    EXPECT_EQ(form->mousePointer(), pointer::Default);
}

TEST_F(SaveJob, AReadOnlyOutputFolderIsSaidOnceBeforeAnyDeckIsDrawn) {
    // A tiny mounted file system that can be made read-only; without root or mount the test is
    // skipped, not failed.
    SmallDisk disk(QStringLiteral("64k"));
    if (!disk.mounted()) GTEST_SKIP() << "a small file system needs root and mount";
    ASSERT_TRUE(QDir(disk.path()).mkdir("out"));
    ASSERT_TRUE(disk.makeReadOnly());
    // The folder is given with and without a trailing slash; the message names it without one
    // either way.
    for (const char* written : {"/out/", "/out"}) {
        SCOPED_TRACE(written);
        form->ListView1->clear();
        addDeck(QStringLiteral("A.pptx"), 3);
        addDeck(QStringLiteral("B.pptx"), 2);
        form->Text3->setText(disk.path() + QString::fromUtf8(written));
        for (const QString& option : {option::EachSlide, option::AllSlidesAsOne}) {
            choose(option);
            prompts.messages.clear();
            engine.log.clear();
            engine.expected.clear();
            form->saveJob().PushButton2_Click();
            EXPECT_EQ(prompts.texts(),
                      QStringList{QStringLiteral("No image can be saved in the folder \"%1/out\": "
                                                 "Read-only file system. Please select another "
                                                 "folder.")
                                      .arg(disk.path())});
            // The refusal is a single plain message, not a failure report.
            EXPECT_TRUE(prompts.failureTexts().isEmpty());
            EXPECT_TRUE(engine.log.isEmpty()) << engine.log.join(' ').toStdString();
            EXPECT_TRUE(engine.expected.isEmpty());
            EXPECT_FALSE(form->IsSaving());
            EXPECT_EQ(form->mousePointer(), pointer::Default);
        }
    }
    // The trial write left nothing behind in the read-only folder.
    EXPECT_TRUE(QDir(disk.path() + "/out").isEmpty());
}
