#pragma once

#include "platform/mouse_pointer.h"

#include <QCursor>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace slidevane {

// The file list control: one row per entry, holding only its text (a path), under one column
// header whose divider can be dragged past the window's edge to reveal long paths. Positions
// count from 1. It raises its events through the hooks below and takes file drops while its
// drop mode is manual.
class FileListView : public QTreeWidget {
  public:
    // A reference to one entry; it turns invalid when the entry leaves the list.
    using Entry = QPersistentModelIndex;

    // Drop modes.
    static constexpr int DropNone = 0;
    static constexpr int DropManual = 1;

    explicit FileListView(QWidget* parent = nullptr);

    int count() const;
    QString textAt(int position) const;
    void setTextAt(int position, const QString& text);
    void append(const QString& text);
    // Inserts at `position` (1 to count + 1); the entries from there on move down one place.
    void insertAt(int position, const QString& text);
    void removeAt(int position);
    void removeAll();
    // The position of the selected entry, 0 when none is selected.
    int selectedPosition() const;
    void selectAt(int position);
    void scrollIntoView(int position);
    void focusList();

    Entry entryAt(int position) const;
    // The entry under a point of the list's viewport, or an invalid one.
    Entry hitTest(QPoint point) const;
    // The position of an entry, 0 when it is no longer in the list.
    int positionOf(const Entry& entry) const;
    Entry selectedEntry() const;

    // The list's own pointer: 0 default, 1 arrow, 99 the custom image (the default arrow while
    // no image is loaded).
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int code);
    void setMouseIcon(const std::optional<QCursor>& cursor);
    bool hasMouseIcon() const { return mouseIcon_.has_value(); }

    int oleDropMode() const { return oleDropMode_; }
    void setOleDropMode(int mode);

    // The pointer's position in screen pixels; QCursor::pos() unless a test replaces it.
    QPoint cursorPos() const { return cursorPos_(); }
    void setCursorPosSource(std::function<QPoint()> source) { cursorPos_ = std::move(source); }

    // Whether drop data carries a list of files: local file URLs, and nothing but those.
    static bool HasFileList(const QMimeData* data);

    // Event hooks; the shift state is 1 Shift + 2 Ctrl + 4 Alt, buttons 1 left + 2 right +
    // 4 middle, key codes are virtual-key codes (46 is Delete), x and y are viewport pixels.
    std::function<void()> onDblClick;
    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(const Entry& item)> onItemClick;
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int button, int shift, int x, int y)> onMouseMove;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;
    // `effect` holds the drop actions the source offers (Qt::DropActions); 0 refuses the drop.
    std::function<void(const QMimeData* data, int& effect)> onOLEDragOver;
    std::function<void(const QMimeData* data)> onOLEDragDrop;

    // The virtual-key code of a Qt key, 0 for keys without one.
    static int VirtualKeyCode(int qtKey);
    static int ShiftState(Qt::KeyboardModifiers modifiers);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QTreeWidgetItem* itemAtPosition(int position) const;
    void showPointer();
    template <class Event>
    void offerDrop(Event* event);

    int mousePointer_ = pointer::Default;
    std::optional<QCursor> mouseIcon_;
    int oleDropMode_ = DropManual;
    std::function<QPoint()> cursorPos_ = [] { return QCursor::pos(); };
};

}  // namespace slidevane
