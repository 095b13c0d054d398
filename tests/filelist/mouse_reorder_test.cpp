// Reordering the list by dragging an entry with the mouse.
#include "file_list_fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Fixture that sends mouse events to the list's viewport. The list reads the pointer's screen row
// from screenRow rather than the real cursor, so each test picks which row the drag is at.
class MouseReorder : public FileListWindow {
  protected:
    MouseReorder() {
        // Shown so item rectangles are laid out and centre() gives real positions.
        form->show();
        list().setCursorPosSource([this] { return QPoint(10, screenRow); });
    }

    // Positions are 1-based, as selectedPosition and textAt are.
    QPoint centre(int position) {
        return list().visualItemRect(list().topLevelItem(position - 1)).center();
    }
    // A move carries NoButton as its own button and reports only the held ones; press and release
    // carry the left button.
    void send(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, list().viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &event);
    }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void moveTo(QPoint at) { send(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    // Three pixels above the viewport's bottom edge, below the few entries these tests fill.
    QPoint belowTheEntries() { return QPoint(5, list().viewport()->height() - 3); }

    // Rows 305 to 364 leave the scroll bar alone, as the scrolling test shows.
    int screenRow = 330;  // between the scrolling rows
};

}  // namespace

// Each move onto another entry swaps the dragged entry with it, so C passes B and then A. Release
// leaves C selected at the top with the arrow pointer.
TEST_F(MouseReorder, DraggingCUpOverBThenAGivesCABD) {
    fill({"A", "B", "C", "D"});
    press(centre(3));
    moveTo(centre(3) - QPoint(0, 2));  // still on C: nothing moves
    EXPECT_EQ(entries(), (QStringList{"A", "B", "C", "D"}));
    moveTo(centre(2));
    EXPECT_EQ(entries(), (QStringList{"A", "C", "B", "D"}));
    moveTo(centre(1));
    release(centre(1));
    EXPECT_EQ(entries(), (QStringList{"C", "A", "B", "D"}));
    EXPECT_EQ(list().selectedPosition(), 1);
    EXPECT_EQ(list().mousePointer(), pointer::Arrow);
    EXPECT_TRUE(prompts.messages.empty());
}

// Moving onto an entry with the same path swaps nothing, and the selection stays on position 2.
TEST_F(MouseReorder, EqualPathsNeverTradePlaces) {
    fill({"A", "X", "X", "B"});
    press(centre(2));
    moveTo(centre(3));
    EXPECT_EQ(entries(), (QStringList{"A", "X", "X", "B"}));
    EXPECT_EQ(list().selectedPosition(), 2);
    moveTo(centre(4));  // the dragged entry is still the second one: it swaps with B
    release(centre(4));
    EXPECT_EQ(entries(), (QStringList{"A", "B", "X", "X"}));
}

// Release sets the arrow and clears IsMouseDown after a drag, after a plain click, and after a
// press on the empty part.
TEST_F(MouseReorder, ReleaseAlwaysLeavesTheArrow) {
    const struct {
        const char* name;
        bool onEntry;
        bool move;
    } cases[] = {{"after a drag", true, true},
                 {"after a click on an entry", true, false},
                 {"after a press on the empty part", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"A", "B"});
        list().setMousePointer(pointer::Default);
        const QPoint at = c.onEntry ? centre(1) : belowTheEntries();
        press(at);
        if (c.move) moveTo(centre(2));
        release(c.move ? centre(2) : at);
        EXPECT_EQ(list().mousePointer(), pointer::Arrow);
        EXPECT_FALSE(part().IsMouseDown);
    }
}

// With drag.ico in programFolder, a press gives the custom pointer with that icon. Without the
// file it gives the custom pointer with no icon.
TEST_F(MouseReorder, TheDragShowsThePointerFileWhenPresent) {
    QTemporaryDir folder;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(folder.filePath(QStringLiteral("drag.ico")), "ICO"));
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        programFolder = present ? folder.path() : folder.path() + QStringLiteral("/none");
        // The form is built again so it picks up the new programFolder.
        form = makeForm();
        form->show();
        fill({"A", "B"});
        press(centre(1));
        EXPECT_EQ(list().mousePointer(), pointer::Custom);
        EXPECT_EQ(list().hasMouseIcon(), present);
        // Without the file the drag still works.
        moveTo(centre(2));
        EXPECT_EQ(entries(), (QStringList{"B", "A"}));
        release(centre(2));
    }
}

// A press on the empty part drags the entry clicked last. C jumps straight onto A and swaps with
// it, giving C B A, because the move goes to position 1 without passing over B.
TEST_F(MouseReorder, APressOnTheEmptyPartDragsTheLastClickedEntryIfAny) {
    fill({"A", "B", "C"});
    press(belowTheEntries());
    moveTo(centre(2));
    moveTo(centre(1));
    release(centre(1));
    EXPECT_EQ(entries(), (QStringList{"A", "B", "C"}));  // no item click yet

    press(centre(3));
    release(centre(3));
    press(belowTheEntries());
    moveTo(centre(1));
    release(centre(1));
    EXPECT_EQ(entries(), (QStringList{"C", "B", "A"}));
}

// Neither the removed B nor, after Clear List, the earlier clicked A may be dragged from the empty
// part.
TEST_F(MouseReorder, ARemovedDraggedEntryIsNeverActedOn) {
    fill({"A", "B", "C"});
    press(centre(2));
    release(centre(2));
    // The key press that removes the selected entry, here B.
    part().ListView1_KeyDown(46, 0);  // B goes
    ASSERT_EQ(entries(), (QStringList{"A", "C"}));
    press(belowTheEntries());
    moveTo(centre(1));
    moveTo(centre(2));
    release(centre(2));
    EXPECT_EQ(entries(), (QStringList{"A", "C"}));

    press(centre(1));
    release(centre(1));
    part().PushButton7_Click();
    fill({"X", "Y"});
    press(belowTheEntries());
    moveTo(centre(1));
    release(centre(1));
    EXPECT_EQ(entries(), (QStringList{"X", "Y"}));
}

// A swap scrolls the list up only when screenRow is 304 or less, and down only at 365 or more. For
// example 305 and 330 upward, and 330 and 364 downward, leave the scroll bar where it was.
TEST_F(MouseReorder, SwapsScrollOnlyAboveAndBelowTheFixedScreenRows) {
    QStringList many;
    for (int i = 1; i <= 100; ++i) many << QStringLiteral("/deck%1.pptx").arg(i);
    const struct {
        int row;
        bool up;
        int scrollChange;  // sign of the scroll bar's change
    } cases[] = {{200, true, -1}, {304, true, -1}, {305, true, 0},  {330, true, 0},
                 {364, false, 0}, {365, false, 1}, {900, false, 1}, {330, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        fill(many);
        QScrollBar* bar = list().verticalScrollBar();
        // Starting in mid-list leaves room to scroll both ways.
        bar->setValue(40);
        // First and last visible positions, 1-based, from the rows at the viewport's top and
        // bottom edges.
        const int first = list().indexAt(QPoint(5, 2)).row() + 1;
        const int last = list().indexAt(QPoint(5, list().viewport()->height() - 2)).row() + 1;
        ASSERT_GT(last, first + 2);
        screenRow = c.row;
        // Drag the entry next to the edge onto the edge entry; the swap lands on the edge.
        const int from = c.up ? first + 1 : last - 1;
        const int to = c.up ? first : last;
        press(centre(from));
        moveTo(centre(to));
        release(centre(to));
        EXPECT_EQ(list().textAt(to), many.at(from - 1));
        const int change = bar->value() - 40;
        // Only the sign of the scroll bar's change is compared.
        EXPECT_EQ((change > 0) - (change < 0), c.scrollChange);
    }
}
