// The main window's start-up, the save-option selector's persistence and the window's close.
#include "mainwindow/start_up.h"
#include "common/failure.h"
#include "common/paths.h"
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/file_helpers.h"
#include "support/fakes.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Compared whole against the box's text, so any change of wording has to be made here too.
const QString kNotInstalled = QStringLiteral(
    "PowerPoint is not installed on this computer. You need to have it installed to use this "
    "software without error.");
// The text that comes just before the number in each start-up failure report; reportLines reads
// what follows it.
const QString kLoadTag = QStringLiteral("in Pelmora2021/08/31.Form1.Form_Load at line ");

QString desktopFolder() {
    return DesktopFolderPath();
}

// The line numbers of the start-up's failure reports, in order.
QList<int> reportLines(const FakePrompts& prompts) {
    QList<int> lines;
    for (const QString& text : prompts.failureTexts()) {
        const qsizetype at = text.indexOf(kLoadTag);
        lines << (at < 0 ? -1
                         : text.mid(at + kLoadTag.size()).section(QLatin1Char('\r'), 0, 0).toInt());
    }
    return lines;
}

// Adds nothing to WindowFixture; it gives these tests their own suite name.
class StartUp : public WindowFixture {};

}  // namespace

// One fixture runs every case, so the store, the boxes and the engine log are cleared by hand
// before each load().
TEST_F(StartUp, StoredSaveOptionDecidesTheSelectionAndEveryOtherStepStillRuns) {
    const struct {
        const char* stored;  // nullptr: the store has no "Combo"
        int index;           // the selector's index afterwards; -1 is no selection
        QList<int> reports;  // lines of the failure reports
        const char* comboAfter;
    } cases[] = {
        {nullptr, 0, {}, "0"},     {"0", 0, {}, "0"},
        {"4", 4, {}, "4"},         {"2.5", 2, {}, "2"},  // numeric text rounds, halves to even
        {"-1", -1, {}, "-1"},                            // what an unselected selector stores
        {"9", -1, {142}, "9"},     {"5", -1, {142}, "5"},
        {"abc", -1, {142}, "abc"}, {"99999", -1, {142}, "99999"},
    };
    // An index the selector can't take, such as "9", "abc" or "99999", clears the selection with
    // one report, and the stored text stays as it was instead of being rewritten.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        fakes.settings.values.clear();
        fakes.prompts.messages.clear();
        fakes.engine.log.clear();
        if (c.stored) fakes.settings.values[QStringLiteral("Combo")] = QString::fromUtf8(c.stored);

        load();

        EXPECT_EQ(form->Combo1->currentIndex(), c.index);
        if (c.index >= 0) {
            EXPECT_EQ(form->Combo1->currentText(), SaveOptions().at(c.index));
        }
        EXPECT_EQ(reportLines(fakes.prompts), c.reports);
        // Each report is one box, so equal counts mean no step showed anything but its failure.
        EXPECT_EQ(fakes.prompts.messages.size(), static_cast<size_t>(c.reports.size()))
            << "no other box: the slide number is asked only when saving";
        EXPECT_TRUE(fakes.prompts.inputPrompts.isEmpty());
        EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Combo")),
                  QString::fromUtf8(c.comboAfter));
        // The folder and the installed check happen whatever the selector did.
        EXPECT_EQ(form->Text3->text(), desktopFolder());
        EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Folder")), desktopFolder());
        // The engine is created and released once per load, whatever the selector did, and none
        // stays alive.
        EXPECT_EQ(fakes.engine.log, QStringList({"create", "release"}));
        EXPECT_EQ(fakes.engine.liveApplications, 0);
        EXPECT_FALSE(fakes.programEnded);
    }
}

// With an empty store, the first save option is selected and each setting is written with its
// starting value, the snapshot empty.
TEST_F(StartUp, FirstStartFillsTheWindowAndRecordsEverySetting) {
    load();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Slidevane"));
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Slidevane"));
    EXPECT_EQ(form->ListView1->columnCount(), 1);
    EXPECT_EQ(form->ListView1->headerItem()->text(0), QStringLiteral("PowerPoint File(s)"));
    EXPECT_EQ(form->ListView1->columnWidth(0), 433);  // 6500 twips
    QStringList options;
    for (int i = 0; i < form->Combo1->count(); ++i) options << form->Combo1->itemText(i);
    EXPECT_EQ(options, SaveOptions());
    EXPECT_EQ(form->Combo1->currentText(), option::EachSlide);

    const QString desktop = desktopFolder();
    // The desktop folder ends in exactly one '/', the form the window shows and stores.
    EXPECT_TRUE(desktop.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(desktop.endsWith(QStringLiteral("//")));
    EXPECT_EQ(form->Text3->text(), desktop);
    EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Combo")), QStringLiteral("0"));
    EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Folder")), desktop);
    EXPECT_TRUE(fakes.settings.values.contains(QStringLiteral("Snapshot")));
    // Settings are written as the steps fill the window, in step order.
    EXPECT_EQ(fakes.settings.writes,
              QStringList({"Snapshot=", "Combo=0", QStringLiteral("Folder=") + desktop}));
    EXPECT_TRUE(fakes.prompts.messages.empty());
}

// The stored folder is not checked on disk: it is shown and kept, not replaced by the desktop.
TEST_F(StartUp, AStoredFolderIsShownEvenWhenItNoLongerExists) {
    fakes.settings.values[QStringLiteral("Folder")] = QStringLiteral("/gone/away/");
    load();
    EXPECT_EQ(form->Text3->text(), QStringLiteral("/gone/away/"));
    EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Folder")), QStringLiteral("/gone/away/"));
}

TEST_F(StartUp, WithoutThePresentationApplicationTheMessageEndsTheProgramLast) {
    fakes.engine.createFails = true;
    QMap<QString, QString> storedWhenAsked;
    // The hook copies the store at the moment the box appears, so what was written before the
    // check can be told from what came after.
    fakes.prompts.onMessage = [&](const ShownMessage&) { storedWhenAsked = fakes.settings.values; };

    load();

    ASSERT_EQ(fakes.prompts.messages.size(), 1u);
    const ShownMessage& shown = fakes.prompts.messages.front();
    EXPECT_EQ(shown.text, kNotInstalled);
    EXPECT_EQ(shown.buttons, Prompts::Buttons::Ok);
    EXPECT_EQ(shown.icon, Prompts::Icon::None);
    EXPECT_EQ(shown.title, QString());  // the application title
    EXPECT_TRUE(fakes.programEnded);
    // The check is the last step: everything else was stored before it, and stays.
    EXPECT_EQ(storedWhenAsked.keys(), QStringList({"Combo", "Folder", "Snapshot"}));
    EXPECT_EQ(fakes.settings.values, storedWhenAsked);
}

// programFolder points at a fresh folder per case, so each case sees only the HAND-M.CUR it made;
// only a file that is present but unreadable is reported.
TEST_F(StartUp, TheHandPointerFileIsLoadedWhenPresentAndSkippedSilentlyWhenMissing) {
    const struct {
        const char* name;
        const char* source;  // copied as HAND-M.CUR; nullptr: no file; "" : a broken file
        Qt::CursorShape shapeOverButtons;
        QList<int> reports;
    } cases[] = {
        {"missing", nullptr, Qt::ArrowCursor, {}},
        {"drawn", SLIDEVANE_SOURCE_DIR "/assets/pointers/HAND-M.CUR", Qt::BitmapCursor, {}},
        {"not a picture", "", Qt::ArrowCursor, {106}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        fakes.programFolder = folder.path();
        fakes.prompts.messages.clear();
        const QString hand = folder.filePath(QStringLiteral("HAND-M.CUR"));
        // *c.source tells a real path from the empty string that asks for a broken file.
        if (c.source && *c.source) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.source), hand));
        } else if (c.source) {
            QFile broken(hand);
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
            broken.write("not a pointer");
        }
        load();
        EXPECT_EQ(reportLines(fakes.prompts), c.reports);
        // Loading leaves the pointer code alone; switching to Custom afterwards shows whether a
        // cursor was loaded: a bitmap cursor if so, the arrow otherwise.
        EXPECT_EQ(form->mousePointer(), pointer::Default);  // the code is not changed by loading
        form->setMousePointer(pointer::Custom);
        EXPECT_EQ(form->cursor().shape(), c.shapeOverButtons);
    }
}

// Each pick writes at once and in order; calling the handler by hand stores the current index, 1,
// once more.
TEST_F(StartUp, PickingASaveOptionStoresItsIndexEachTime) {
    load();
    fakes.settings.writes.clear();
    form->Combo1->setCurrentIndex(3);
    form->Combo1->setCurrentIndex(1);
    EXPECT_EQ(fakes.settings.writes, QStringList({"Combo=3", "Combo=1"}));
    form->Combo1_Change();
    EXPECT_EQ(fakes.settings.writes.last(), QStringLiteral("Combo=1"));
}

// Writes fail throughout; only the snapshot, written by start-up itself, costs a report, while the
// selector and the folder box still show their values.
TEST_F(StartUp, ARefusedStoreCostsOneReportPerStepThatWritesDirectly) {
    fakes.settings.failWrites = true;
    load();
    // The snapshot is written by start-up itself; the selector and the box write from their
    // own events, which have no report and must not end the program.
    EXPECT_EQ(reportLines(fakes.prompts), QList<int>({108}));
    EXPECT_EQ(form->Combo1->currentIndex(), 0);
    EXPECT_EQ(form->Text3->text(), desktopFolder());
    EXPECT_FALSE(fakes.programEnded);
}

// The folder box points at a temporary folder and the fake engine knows the deck, so the job gets
// far enough to yield.
TEST_F(StartUp, ClosingTheWindowEndsTheProgramAtOnceEvenDuringAJob) {
    load();
    QTemporaryDir out;
    form->Text3->setText(out.path() + QLatin1Char('/'));
    fakes.engine.decks[QStringLiteral("/decks/a.pptx")] = FakeDeck{};
    form->addFile(QStringLiteral("/decks/a.pptx"));
    // Cleared so only writes made during the job count.
    fakes.settings.writes.clear();
    // Closes at the first yield, guarded so close() runs once although the job goes on yielding.
    fakes.events.onYield = [&] {
        if (!fakes.programEnded) form->close();
    };
    form->saveJob().PushButton2_Click();
    EXPECT_TRUE(fakes.programEnded);
    EXPECT_TRUE(fakes.settings.writes.isEmpty()) << "nothing is saved on the way out";
}

// A name over forty characters is cut at its last blank within the first forty, the blank dropped:
// the 44-character name ends after "Deck" at 39 characters, and the 41-character one also ends at
// 39; exactly forty is kept whole.
TEST(ApplicationTitle, IsTheProductNameCutAtBlanksToFortyCharacters) {
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"Slidevane", "Slidevane"},
        {"Slidevane Slide Exporter For Every Deck Ever", "Slidevane Slide Exporter For Every Deck"},
        {"Slidevane Slide Exporter For Every Deck Ever Made",
         "Slidevane Slide Exporter For Every Deck"},
        {"A name of exactly forty characters long!", "A name of exactly forty characters long!"},
        {"Forty-one characters and a blank at end x", "Forty-one characters and a blank at end"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplicationTitleOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.title));
    }
    try {
        // Forty-one characters with no blank leave nowhere to cut, which raises
        // fail::InvalidProcedureCall.
        ApplicationTitleOf(QString(41, QLatin1Char('x')));
        ADD_FAILURE() << "a long name without a blank cannot be cut";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), fail::InvalidProcedureCall);
    }
}
