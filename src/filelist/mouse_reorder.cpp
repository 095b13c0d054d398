// Reordering the file list with the mouse: the clicked path travels with the pointer, trading
// places with each entry it passes over.
#include "common/failure.h"
#include "filelist/file_list_part.h"
#include "platform/file_helpers.h"
#include "platform/mouse_pointer.h"
#include "platform/pointer_file.h"

namespace slidevane {

namespace {

// Screen rows above and below which a swap also scrolls the neighbour into view.
constexpr int kScrollUpRow = 305;
constexpr int kScrollDownRow = 364;

}  // namespace

void FileListPart::ListView1_ItemClick(const FileListView::Entry& /*item*/) {
    // The mouse handlers have no report of their own; a failure just ends the handler.
    SkipSilently([&] {
        ListView1->setMousePointer(pointer::Custom);
        // Without the pointer file the drag goes on with the default pointer.
        const QString file = DragPointerPath(services_.programFolder);
        std::optional<QCursor> icon;
        if (PathExists(services_.fs, file)) SkipSilently([&] { icon = LoadPointerFile(file); });
        ListView1->setMouseIcon(icon);
        ListView1->setOleDropMode(FileListView::DropNone);
        DraggedItem = ListView1->selectedEntry();
    });
}

void FileListPart::ListView1_MouseDown(int /*button*/, int /*shift*/, int /*x*/, int /*y*/) {
    IsMouseDown = true;
}

void FileListPart::ListView1_MouseMove(int /*button*/, int /*shift*/, int x, int y) {
    SkipSilently([&] {
        if (window_.mousePointer() != pointer::Busy) window_.setMousePointer(pointer::Default);
        // Entries stay where they are while a save job reads them.
        if (!IsMouseDown || saving()) return;
        ItemUnderCursor = ListView1->hitTest(QPoint(x, y));
        // An entry removed since the click is no longer acted on.
        const int t = ListView1->positionOf(ItemUnderCursor);
        const int d = ListView1->positionOf(DraggedItem);
        if (t != 0 && d != 0 && ListView1->textAt(t) != ListView1->textAt(d)) {
            const QString dragged = ListView1->textAt(d);
            ListView1->setTextAt(d, ListView1->textAt(t));
            ListView1->setTextAt(t, dragged);
            ListView1->selectAt(t);
            DraggedItem = ListView1->entryAt(t);

            const int row = ListView1->cursorPos().y();
            if (row < kScrollUpRow) {
                if (t > 1) ListView1->scrollIntoView(t - 1);
            } else if (row > kScrollDownRow) {
                if (ListView1->count() >= t + 1) ListView1->scrollIntoView(t + 1);
            }
        }
    });
    ItemUnderCursor = FileListView::Entry();
}

void FileListPart::ListView1_MouseUp(int /*button*/, int /*shift*/, int /*x*/, int /*y*/) {
    IsMouseDown = false;
    SkipSilently([&] {
        ListView1->setMousePointer(pointer::Arrow);
        // Dropping was switched off for the drag; without this a single click would end it for
        // the rest of the session.
        ListView1->setOleDropMode(FileListView::DropManual);
    });
}

}  // namespace slidevane
