#pragma once

#include "filelist/file_list_view.h"
#include "mainwindow/app_services.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace slidevane {

class PictureBox;
class Powerpoint;
class ProgressBar;
class SkinFramework;

// Mouse pointer codes of a window.
namespace pointer {
constexpr int Default = 0;
constexpr int Arrow = 1;
constexpr int Busy = 11;
constexpr int Custom = 99;
}  // namespace pointer

// The main window.
class Form1 : public QWidget {
  public:
    Form1(AppServices services, qint16& imageLayout, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence, run once before the window is first shown.
    void Form_Load();
    // "Start Saving": one save job over the file list.
    void PushButton2_Click();
    // Ends the program at once; every setting was stored when it changed.
    void Form_Unload();
    // The save-option selector stores its index under "Combo".
    void Combo1_Click();
    void Combo1_Change();
    // The output folder: the box stores its text under "Folder"; "..." picks a folder.
    void Text3_Change();
    void PushButton4_Click();
    // "Load Sample/Example Files".
    void PushButton8_Click();

    // The file list's buttons: add files, move up, add a folder tree, move down, clear.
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
    // Reordering by mouse.
    void ListView1_ItemClick(const FileListView::Entry& item);
    void ListView1_MouseDown(int button, int shift, int x, int y);
    void ListView1_MouseMove(int button, int shift, int x, int y);
    void ListView1_MouseUp(int button, int shift, int x, int y);

    // The file list: positions count from 1.
    int fileCount() const;
    QString fileAt(int position) const;
    void addFile(const QString& path);

    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int code);
    // The image shown for pointer code 99.
    void setCustomPointer(const QCursor& cursor);

    Powerpoint& powerpoint() { return *powerpoint_; }
    const AppServices& services() const { return services_; }

    // Shows the image option dialog before a joined-image job.
    std::function<void()> ShowImageOptionDialog;

    // Controls.
    FileListView* ListView1;
    QPushButton* PushButton1;
    QPushButton* PushButton2;
    QPushButton* PushButton3;
    QPushButton* PushButton4;
    QPushButton* PushButton5;
    QPushButton* PushButton6;
    QPushButton* PushButton7;
    QPushButton* PushButton8;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QComboBox* Combo1;
    QLineEdit* Text3;
    ProgressBar* ProgressBar1;
    PictureBox* Creator;
    PictureBox* pictCanvas;
    SkinFramework* SkinFramework1;

    // True (-1) while a save job runs.
    qint16 IsSaving = 0;

    // The mouse drag of the file list: a button is down; the entry whose path travels; the
    // entry under the pointer during one move.
    qint16 IsMouseDown = 0;
    FileListView::Entry DraggedItem;
    FileListView::Entry ItemUnderCursor;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Connects the file list's buttons and the list's events to their handlers.
    void setUpFileList();

    AppServices services_;
    qint16& imageLayout_;
    std::unique_ptr<Powerpoint> powerpoint_;
    int mousePointer_ = pointer::Default;
    std::optional<QCursor> customPointer_;
    std::unique_ptr<SkinFramework> skin_;
};

}  // namespace slidevane
