#pragma once

#include "filelist/file_list_view.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace slidevane {

class Dialogs;
class EventLoop;
class FileSystem;
class MousePointer;
class Prompts;
class Settings;

// What the file list works with.
struct FileListPartServices {
    Prompts& prompts;
    FileSystem& fs;
    EventLoop& events;
    Settings& settings;
    Dialogs& dialogs;
    // The folder of the executable, where the drag pointer file lives.
    QString programFolder;
    // Whether a save job runs: the job reads the list by position, so entries stay where they
    // are until it ends, whatever the pointer shows. None: never.
    std::function<bool()> saving;
};

// The main window's file list: the list control and every way of filling, pruning and
// reordering it. The window wires its buttons to the handlers below; the window's pointer is
// read and set through `window`, so removal, moves and clearing wait while it shows busy.
class FileListPart {
  public:
    FileListPart(FileListPartServices services, MousePointer& window, QWidget* parent);

    // The buttons: add files, move up, add a folder tree, move down, clear.
    void PushButton1_Click();
    void PushButton3_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    // Removal of the selected entry by double-click or the Delete key (46).
    void ListView1_DblClick();
    void ListView1_KeyDown(int keyCode, int shift);
    // Dropped files and folders.
    void ListView1_OLEDragOver(const QMimeData* data, int& effect);
    void ListView1_OLEDragDrop(const QMimeData* data);
    // Files and folders named on the command line ("Open With"), taken as a drop takes them.
    void addDropped(const QStringList& paths);
    // Reordering by mouse.
    void ListView1_ItemClick(const FileListView::Entry& item);
    void ListView1_MouseDown(int button, int shift, int x, int y);
    void ListView1_MouseMove(int button, int shift, int x, int y);
    void ListView1_MouseUp(int button, int shift, int x, int y);

    // Positions count from 1.
    int fileCount() const;
    QString fileAt(int position) const;
    void addFile(const QString& path);

    // The list control, a child of the window it was made for.
    FileListView* ListView1;

    // The mouse drag: a button is down; the entry whose path travels; the entry under the
    // pointer during one move.
    bool IsMouseDown = false;
    FileListView::Entry DraggedItem;
    FileListView::Entry ItemUnderCursor;

  private:
    // Move Up (-1) and Move Down (+1): the selected entry trades places with its neighbour.
    // Reports carry `tag`, the button's own.
    void moveSelected(const QString& tag, int step);
    // Removal, moves and clearing wait while the window shows busy or a save job runs.
    bool listIsBusy() const;
    bool saving() const;

    FileListPartServices services_;
    MousePointer& window_;
};

}  // namespace slidevane
