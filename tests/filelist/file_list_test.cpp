// The file list's buttons and removal on the real main window.
#include "file_list_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The handlers that remove or move entries, which wait while the list is busy.
struct ListChange {
    const char* name;
    // Each action calls one list handler directly on the part.
    std::function<void(FileListPart&)> act;
};
std::vector<ListChange> listChanges() {
    return {
        {"double-click", [](FileListPart& f) { f.ListView1_DblClick(); }},
        {"Delete", [](FileListPart& f) { f.ListView1_KeyDown(46, 0); }},
        {"Move Up", [](FileListPart& f) { f.PushButton3_Click(); }},
        {"Move Down", [](FileListPart& f) { f.PushButton6_Click(); }},
        {"Clear List", [](FileListPart& f) { f.PushButton7_Click(); }},
    };
}

// The exact text, with its "\r\r" break, is expected from the too-many-files message.
const QString kTooMany = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// A one-character string holding NUL, the separator in a multi-file answer: the folder, then each
// name.
QString nul() {
    return QString(QChar(0));
}

class FileList : public FileListWindow {};

// `position` is 1-based, like fileAt; a row counts as visible when its centre lies inside the
// viewport.
bool visible(FileListView& view, int position) {
    const QRect row = view.visualItemRect(view.topLevelItem(position - 1));
    return view.viewport()->rect().contains(row.center());
}

}  // namespace

TEST_F(FileList, TheFileDialogIsAskedForSeveralPresentationFiles) {
    part().PushButton1_Click();
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    const Dialogs::OpenRequest& r = dialogs.openRequests.front();
    EXPECT_EQ(r.fileName, QString());
    // Flags, title, filter and buffer size are all compared exactly; the filter is a list of
    // description|patterns pairs.
    EXPECT_EQ(r.flags, 0x280201);
    EXPECT_EQ(r.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(r.filter, QStringLiteral("Presentations (*.ppt* *.pps* *.pot* *.odp)|"
                                       "*.ppt*;*.pps*;*.pot*;*.odp|All files (*)|*|"));
    EXPECT_EQ(r.bufferSize, 30000);
}

TEST_F(FileList, TheDialogsAnswerIsAppendedInItsShape) {
    const struct {
        const char* name;
        QString answer;
        QStringList expected;  // after the listed "/x/listed.pptx"
    } cases[] = {
        {"cancel", QString(), {}},
        {"one file, unchanged",
         QStringLiteral("/data//one deck.pptx"),
         {QStringLiteral("/data//one deck.pptx")}},
        {"a typed name that does not exist",
         QStringLiteral("/nowhere/typed.pptx"),
         {QStringLiteral("/nowhere/typed.pptx")}},
        {"several in the root, one separator",
         QStringLiteral("/") + nul() + QStringLiteral("b.pptx") + nul() + QStringLiteral("a.ppt"),
         {QStringLiteral("/b.pptx"), QStringLiteral("/a.ppt")}},
        {"several in a folder, in the dialog's order, a listed one again",
         QStringLiteral("/x") + nul() + QStringLiteral("z.pptx") + nul() +
             QStringLiteral("listed.pptx"),
         {QStringLiteral("/x/z.pptx"), QStringLiteral("/x/listed.pptx")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill({QStringLiteral("/x/listed.pptx")});
        dialogs.openAnswers = {c.answer};
        part().PushButton1_Click();
        // An empty answer adds nothing. A single path is appended unchanged, doubled slash and
        // missing file alike. A NUL-separated answer joins the folder to each name in the dialog's
        // order: "/" with "b.pptx" gives "/b.pptx", not "//b.pptx". An entry already listed is
        // added again.
        EXPECT_EQ(entries(), QStringList{QStringLiteral("/x/listed.pptx")} + c.expected);
        // No answer shape leads to a message.
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(FileList, TheDialogOpensWhereTheLastChoiceWasMade) {
    const struct {
        const char* name;
        QString answer;
        QString remembered;
    } cases[] = {
        {"cancel keeps the folder", QString(), QStringLiteral("/before")},
        {"one file", QStringLiteral("/data/talks/one.pptx"), QStringLiteral("/data/talks")},
        {"several",
         QStringLiteral("/x") + nul() + QStringLiteral("z.pptx") + nul() + QStringLiteral("y.pptx"),
         QStringLiteral("/x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // LastFileFolder starts at "/before" in every case.
        settings.values[QStringLiteral("LastFileFolder")] = QStringLiteral("/before");
        dialogs.openRequests.clear();
        dialogs.openAnswers = {c.answer};
        part().PushButton1_Click();
        ASSERT_EQ(dialogs.openRequests.size(), 1u);
        EXPECT_EQ(dialogs.openRequests.front().initialFolder, QStringLiteral("/before"));
        // Cancel leaves the setting alone. One file stores that file's folder, and several store
        // the folder part of the answer.
        EXPECT_EQ(settings.values.value(QStringLiteral("LastFileFolder")), c.remembered);
    }
}

TEST_F(FileList, AStoreThatCannotBeWrittenStillAddsTheChoice) {
    // Writing settings fails, yet the choice is still added and no message appears.
    settings.failWrites = true;
    dialogs.openAnswers = {QStringLiteral("/data/one.pptx")};
    part().PushButton1_Click();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("/data/one.pptx")});
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FileList, AChoiceTooLargeForTheBufferShowsTheLimitAndAddsNothing) {
    fill({QStringLiteral("/x/listed.pptx")});
    dialogs.openFailsBufferTooSmall = true;
    // The dialog reports a buffer too small for the choice.
    part().PushButton1_Click();
    // The list keeps only its earlier entry.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("/x/listed.pptx")});
    ASSERT_EQ(prompts.messages.size(), 1u);
    // One OK-only message with no icon and an empty title.
    EXPECT_EQ(prompts.messages[0].text, kTooMany);
    EXPECT_EQ(prompts.messages[0].buttons, Prompts::Buttons::Ok);
    EXPECT_EQ(prompts.messages[0].icon, Prompts::Icon::None);
    EXPECT_EQ(prompts.messages[0].title, QString());
}

TEST_F(FileList, MovesShiftOneEntryAndSelectFocusAndRevealIt) {
    const QStringList abcd{"A", "B", "C", "D"};
    const struct {
        const char* name;
        bool up;
        // Positions are 1-based.
        int selected;  // 0: none
        QStringList expected;
        int selectedAfter;
    } cases[] = {
        {"up on the first only focuses", true, 1, abcd, 1},
        {"down on the last only focuses", false, 4, abcd, 4},
        {"up on the third", true, 3, {"A", "C", "B", "D"}, 2},
        {"up on the second", true, 2, {"B", "A", "C", "D"}, 1},
        {"down on the second", false, 2, {"A", "C", "B", "D"}, 3},
        {"down on the third", false, 3, {"A", "B", "D", "C"}, 4},
        {"up without a selection only focuses", true, 0, abcd, 0},
        {"down without a selection only focuses", false, 0, abcd, 0},
    };
    form->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(abcd);
        list().clearSelection();
        if (c.selected) list().selectAt(c.selected);
        // Focus is put on another button first, so the check that the list holds focus afterwards
        // shows the move put it there.
        form->PushButton7->setFocus();
        if (c.up)
            part().PushButton3_Click();
        else
            part().PushButton6_Click();
        EXPECT_EQ(entries(), c.expected);
        // The selection follows the moved entry, e.g. up on the third moves C to position 2. At
        // either end, or with no selection, only focus changes.
        EXPECT_EQ(list().selectedPosition(), c.selectedAfter);
        EXPECT_EQ(form->focusWidget(), form->ListView1);
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(FileList, AMovedEntryIsScrolledIntoView) {
    form->show();
    QStringList many;
    for (int i = 1; i <= 200; ++i) many << QStringLiteral("/deck%1.pptx").arg(i);
    const struct {
        bool up;
        int selected;
        int expectedAt;
    } cases[] = {{false, 150, 151}, {true, 150, 149}, {true, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        fill(many);
        list().selectAt(c.selected);
        // Scrolls to the opposite end of the list so that the target row starts out of view; the
        // ASSERT confirms it.
        list().scrollToItem(list().topLevelItem(c.up ? 199 : 0));  // the entry out of view
        ASSERT_FALSE(visible(list(), c.expectedAt));
        if (c.up)
            part().PushButton3_Click();
        else
            part().PushButton6_Click();
        // The moved entry, e.g. the 150th moved down, now sits at 151 and is selected and visible,
        // while the count stays 200.
        EXPECT_EQ(list().textAt(c.expectedAt), many.at(c.selected - 1));
        EXPECT_EQ(list().selectedPosition(), c.expectedAt);
        EXPECT_TRUE(visible(list(), c.expectedAt));
        EXPECT_EQ(list().count(), 200);
    }
}

TEST_F(FileList, DeleteRemovesWithAnyModifiersAndNoOtherKeyRemoves) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool removes;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Delete, Qt::ShiftModifier, true},
        {Qt::Key_Delete, Qt::ControlModifier, true},
        {Qt::Key_Delete, Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::Key_Period, Qt::NoModifier, false},  // Qt's code for "." is 46 as well
        {Qt::Key_Backspace, Qt::NoModifier, false},
        {Qt::Key_D, Qt::NoModifier, false},
        {Qt::Key_Insert, Qt::ShiftModifier, false},
    };
    form->show();
    for (const auto& c : cases) {
        // Each case is traced by its key sequence text.
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        fill({"A", "B", "C"});
        list().selectAt(2);
        // A real key click sent to the list widget; the second entry is the one selected.
        QTest::keyClick(form->ListView1, c.key, c.modifiers);
        // Delete removes "B" with any modifiers, while the other keys leave the list alone.
        EXPECT_EQ(entries(), (c.removes ? QStringList{"A", "C"} : QStringList{"A", "B", "C"}));
    }
}

TEST_F(FileList, ADoubleClickRemovesTheEntryItLandsOn) {
    form->show();
    fill({"A", "B", "C"});
    const QRect row = list().visualItemRect(list().topLevelItem(1));
    // A real double-click at the centre of the second row.
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(entries(), (QStringList{"A", "C"}));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FileList, ClearListRemovesEverythingWithoutAsking) {
    // A list with a duplicate "A" is emptied completely, with no question asked.
    fill({"A", "B", "A"});
    part().PushButton7_Click();
    EXPECT_EQ(form->fileCount(), 0);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FileList, NothingChangesOnAnEmptyListOrWhileTheHourglassShows) {
    for (const auto& a : listChanges()) {
        SCOPED_TRACE(a.name);
        fill({"A", "B", "C"});
        list().selectAt(2);
        // A busy pointer blocks every listed action: entries and selection stay as they were.
        form->setMousePointer(pointer::Busy);
        a.act(part());
        EXPECT_EQ(entries(), (QStringList{"A", "B", "C"}));
        EXPECT_EQ(list().selectedPosition(), 2);

        form->setMousePointer(pointer::Default);
        fill({});
        a.act(part());
        // On an empty list the same actions change nothing and show no message.
        EXPECT_EQ(form->fileCount(), 0);
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(FileList, NothingIsRemovedOrMovedWhileASaveJobRunsWhateverThePointerShows) {
    std::vector<ListChange> actions = listChanges();
    // A mouse drag of the selected entry: an item click, a press at (5, 5), a move to the centre
    // of the first row, then a release.
    actions.push_back({"mouse drag", [this](FileListPart& f) {
                           f.ListView1_ItemClick(list().selectedEntry());
                           f.ListView1_MouseDown(1, 0, 5, 5);
                           const QRect first = list().visualItemRect(list().topLevelItem(0));
                           f.ListView1_MouseMove(1, 0, first.center().x(), first.center().y());
                           f.ListView1_MouseUp(1, 0, 5, 5);
                       }});
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        fill({"A", "B", "C"});
        list().selectAt(2);
        // A folder import that ended during the job put the pointer back to the default.
        form->IsSaving() = true;
        form->setMousePointer(pointer::Default);
        a.act(part());
        EXPECT_EQ(entries(), (QStringList{"A", "B", "C"}));
        // Once the job has ended, the same action changes the list.
        form->IsSaving() = false;
        // The second entry is selected again, so the unblocked action starts from the same state.
        list().selectAt(2);
        a.act(part());
        // Only checks that the list changed in some way, since each action changes it differently.
        EXPECT_NE(entries(), (QStringList{"A", "B", "C"}));
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(FileList, AddingIsNeverRefusedWhileBusy) {
    fill({"A"});
    // A busy pointer does not stop the add button: the chosen file is appended.
    form->setMousePointer(pointer::Busy);
    dialogs.openAnswers = {QStringLiteral("/B.pptx")};
    part().PushButton1_Click();
    EXPECT_EQ(entries(), (QStringList{"A", "/B.pptx"}));
}

TEST_F(FileList, TheListShowsOneResizableColumnAndItsHint) {
    EXPECT_EQ(list().columnCount(), 1);
    EXPECT_EQ(list().toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
    // Column width can be changed by hand; the last section does not stretch, and entries cannot
    // be edited.
    EXPECT_EQ(list().header()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_FALSE(list().header()->stretchLastSection());
    EXPECT_EQ(list().editTriggers(), QAbstractItemView::NoEditTriggers);
}
