/*
 * A list of path strings built on QTreeWidget, where each entry is one top-level item in a single
 * column and is addressed by a position counted from 1. Every position-based call goes through
 * itemAtPosition, which checks the range and throws before anything is changed. Mouse and key
 * events first get the tree's own handling and are then reported through the std::function hooks
 * as plain integer codes for buttons, modifiers and keys. Drag-enter and drag-move both pass
 * through offerDrop, which lets onOLEDragOver narrow the offered actions. A drop is accepted only
 * while the drop mode is manual. The chosen pointer is applied to the viewport rather than to the
 * widget.
 */
#include "filelist/file_list_view.h"

#include "common/failure.h"
#include "platform/mouse_pointer.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace slidevane {

namespace {

const QString kToolTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");

// Packs held buttons into bits, 1 left, 2 right and 4 middle, so left and middle together give 5.
// Press and release pass the single button that changed; a move passes every button held.
int buttonState(Qt::MouseButtons buttons) {
    int state = 0;
    if (buttons & Qt::LeftButton) state |= 1;
    if (buttons & Qt::RightButton) state |= 2;
    if (buttons & Qt::MiddleButton) state |= 4;
    return state;
}

}  // namespace

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    // No caption until the window gives it one.
    setHeaderLabels({QString()});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // An edit in place would change the stored path.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Entries are reordered by the window's mouse handlers, never by an item drag of the view.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // The view does not scroll by itself when a drag nears its edge; scrolling is left to
    // scrollIntoView.
    setAutoScroll(false);
    // The column can be widened past the list's edge; the list then scrolls sideways.
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setToolTip(kToolTip);
    // Without tracking, mouseMoveEvent and so onMouseMove would only fire while a button is held.
    viewport()->setMouseTracking(true);
    // Called here so that the view and its viewport accept drops from the start, matching the
    // default value of oleDropMode_.
    setOleDropMode(DropManual);
}

// Valid positions run from 1 to count, so a list of 3 accepts 1 to 3 and throws on 0 or 4. A
// position maps to row position - 1.
QTreeWidgetItem* FileListView::itemAtPosition(int position) const {
    if (position < 1 || position > count()) throw Failure(fail::SubscriptOutOfRange);
    return topLevelItem(position - 1);
}

int FileListView::count() const {
    return topLevelItemCount();
}

QString FileListView::textAt(int position) const {
    return itemAtPosition(position)->text(0);
}

namespace {

// A path longer than the column shows whole in its tooltip.
QTreeWidgetItem* newEntry(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setToolTip(0, text);
    return item;
}

}  // namespace

void FileListView::setTextAt(int position, const QString& text) {
    QTreeWidgetItem* item = itemAtPosition(position);
    item->setText(0, text);
    item->setToolTip(0, text);
}

void FileListView::append(const QString& text) {
    addTopLevelItem(newEntry(text));
}

void FileListView::insertAt(int position, const QString& text) {
    // Here count + 1 is also valid and appends, so an empty list accepts only 1.
    if (position < 1 || position > count() + 1) throw Failure(fail::SubscriptOutOfRange);
    insertTopLevelItem(position - 1, newEntry(text));
}

void FileListView::removeAt(int position) {
    // Called only for its range check, so takeTopLevelItem never receives a bad row. The taken
    // item is no longer owned by the view, so it must be deleted here.
    itemAtPosition(position);
    delete takeTopLevelItem(position - 1);
}

void FileListView::removeAll() {
    clear();
}

int FileListView::selectedPosition() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With single selection there is at most one row, and row 0 is reported as position 1.
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void FileListView::selectAt(int position) {
    const QModelIndex index = indexFromItem(itemAtPosition(position));
    // Moves the current index and the selection together, replacing any earlier selection with the
    // whole row.
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::scrollIntoView(int position) {
    scrollToItem(itemAtPosition(position), QAbstractItemView::EnsureVisible);
}

void FileListView::focusList() {
    setFocus(Qt::OtherFocusReason);
}

FileListView::Entry FileListView::entryAt(int position) const {
    return Entry(indexFromItem(itemAtPosition(position)));
}

FileListView::Entry FileListView::hitTest(QPoint point) const {
    QTreeWidgetItem* item = itemAt(point);
    return item ? Entry(indexFromItem(item)) : Entry();
}

int FileListView::positionOf(const Entry& entry) const {
    // A persistent index keeps following its row through inserts and removals. The result is 0
    // when the index is invalid, belongs to another model, or is a child rather than a top-level
    // row.
    if (!entry.isValid() || entry.model() != model() || entry.parent().isValid()) return 0;
    return entry.row() + 1;
}

FileListView::Entry FileListView::selectedEntry() const {
    const int position = selectedPosition();
    return position ? entryAt(position) : Entry();
}

void FileListView::setMousePointer(int code) {
    // Any code other than these three throws before the stored pointer changes.
    if (code != pointer::Default && code != pointer::Arrow && code != pointer::Custom)
        throw Failure(fail::InvalidPropertyValue);
    mousePointer_ = code;
    showPointer();
}

void FileListView::setMouseIcon(const std::optional<QCursor>& cursor) {
    mouseIcon_ = cursor;
    showPointer();
}

void FileListView::showPointer() {
    // Custom with no icon loaded falls back to the arrow. Default unsets the viewport cursor so
    // that it inherits its parent's cursor.
    if (mousePointer_ == pointer::Arrow || (mousePointer_ == pointer::Custom && !mouseIcon_))
        viewport()->setCursor(Qt::ArrowCursor);
    else if (mousePointer_ == pointer::Custom)
        viewport()->setCursor(*mouseIcon_);
    else
        viewport()->unsetCursor();
}

void FileListView::setOleDropMode(int mode) {
    if (mode != DropNone && mode != DropManual) throw Failure(fail::InvalidPropertyValue);
    oleDropMode_ = mode;
    // Drops land on the viewport; the view itself must accept them too.
    setAcceptDrops(mode == DropManual);
    viewport()->setAcceptDrops(mode == DropManual);
}

bool FileListView::HasFileList(const QMimeData* data) {
    // A single non-local URL rejects the whole list, and an empty URL list also counts as no file
    // list.
    if (!data || !data->hasUrls()) return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty()) return false;
    for (const QUrl& url : urls)
        if (!url.isLocalFile()) return false;
    return true;
}

int FileListView::VirtualKeyCode(int qtKey) {
    // Qt's codes for letters and digits equal the virtual-key codes, so they pass through
    // unchanged.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes, 65 to 90
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;  // 48 to 57
    // Function keys are counted from 112, so F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Period:
            return 190;  // its Qt code is 46 too; it must not read as Delete
        case Qt::Key_Comma:
            return 188;
        case Qt::Key_Minus:
            return 189;
        default:
            return 0;
    }
}

int FileListView::ShiftState(Qt::KeyboardModifiers modifiers) {
    int state = 0;
    if (modifiers & Qt::ShiftModifier) state |= 1;
    if (modifiers & Qt::ControlModifier) state |= 2;
    if (modifiers & Qt::AltModifier) state |= 4;
    return state;
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    // The hook runs before the default handling, so the key still moves the selection afterwards.
    if (onKeyDown) onKeyDown(VirtualKeyCode(event->key()), ShiftState(event->modifiers()));
    QTreeWidget::keyPressEvent(event);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    // The view selects the entry under the press first, so the item click sees it selected.
    QTreeWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // Only a left press that lands on an entry raises onItemClick; onMouseDown fires for every
    // press.
    if (event->button() == Qt::LeftButton) {
        const Entry item = hitTest(at);
        if (item.isValid() && onItemClick) onItemClick(item);
    }
    if (onMouseDown)
        onMouseDown(buttonState(event->button()), ShiftState(event->modifiers()), at.x(), at.y());
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    // With a button held the window's handlers move the entry; the view's own drag selection
    // would fight them.
    if (event->buttons() == Qt::NoButton) QTreeWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    if (onMouseMove)
        onMouseMove(buttonState(event->buttons()), ShiftState(event->modifiers()), at.x(), at.y());
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (onMouseUp)
        onMouseUp(buttonState(event->button()), ShiftState(event->modifiers()), at.x(), at.y());
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    // The hook receives neither the entry nor the position; a caller that needs them must read the
    // selection.
    if (onDblClick) onDblClick();
}

template <class Event>
void FileListView::offerDrop(Event* event) {
    // Starts with every action the source offers, and the hook may clear bits or set the value to
    // 0 to refuse.
    int effect = static_cast<int>(event->possibleActions());
    if (onOLEDragOver) onOLEDragOver(event->mimeData(), effect);
    const Qt::DropAction proposed = event->proposedAction();
    // A drop is refused both when the hook zeroed the effect and while the drop mode is DropNone.
    if (effect == 0 || oleDropMode_ != DropManual) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    } else {
        // The proposed action is kept if the effect still allows it; otherwise Copy is used. For
        // example, if Move is proposed but the effect is narrowed to Copy (1 & 2 = 0), Copy is
        // chosen.
        event->setDropAction((effect & proposed) ? proposed : Qt::CopyAction);
        event->accept();
    }
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    offerDrop(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    offerDrop(event);
}

void FileListView::dropEvent(QDropEvent* event) {
    // Checked again at drop time, since the mode can change between drag-over and the drop.
    if (oleDropMode_ != DropManual) {
        event->ignore();
        return;
    }
    // The drop is accepted before the hook runs, so the source sees it accepted even if the hook
    // ignores the data.
    event->acceptProposedAction();
    if (onOLEDragDrop) onOLEDragDrop(event->mimeData());
}

}  // namespace slidevane
