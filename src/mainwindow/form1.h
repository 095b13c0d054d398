#pragma once

#include "export/save_job_window.h"
#include "filelist/file_list_part.h"
#include "mainwindow/app_services.h"
#include "mainwindow/problem_prompts.h"
#include "mainwindow/window_layout.h"

#include <QCursor>
#include <QWidget>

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
class ProgressBar;
class ResolutionChoice;
class SaveJobDriver;
class SkinFramework;

// The main window: it lays out the controls, owns the file list and the save job and wires its
// buttons to them, and runs the start-up, the output folder, the save option and the samples.
class Form1 : public QWidget, public SaveJobWindow {
  public:
    Form1(AppServices services, qint16& imageLayout, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence, run once before the window is first shown.
    void Form_Load();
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

    // The file list: positions count from 1.
    int fileCount() const override;
    QString fileAt(int position) const override;
    void addFile(const QString& path);

    // What the save job reads and sets.
    QString outputFolderText() const override;
    QString saveOptionText() const override;
    ImageFormat imageFormat() const override;
    ProgressBar& progressBar() override;
    bool& IsSaving() override { return isSaving_; }
    void jobBegins() override;
    void fileBegins(const QString& path) override;
    // "Done." with the counts beneath it; after a job that kept its problems for the end, the
    // list of them under the same words instead.
    void jobEnds(const JobCounts& counts) override;

    FileListPart& fileList() { return *fileList_; }
    SaveJobDriver& saveJob() { return *saveJob_; }

    int mousePointer() const override { return mousePointer_; }
    void setMousePointer(int code) override;
    // The image shown for pointer code 99.
    void setCustomPointer(const QCursor& cursor);

    const AppServices& services() const { return services_; }

    // Controls; the list control belongs to the file list.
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
    // The image resolution and format, from a context menu of Frame2 and Combo1.
    ResolutionChoice* resolutionChoice;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The window's look, in appearance.cpp. With the skin file present: the window and its
    // frames take the system face colour, then the skin component is set up; without it nothing
    // changes.
    void applySkin();
    // The mouse-move pointer rules: the eight buttons show the custom pointer, the background and
    // the frames the default one; nothing changes while the busy pointer shows.
    void installPointerRules();

    // Every box of the window goes through it (services_.prompts is it); the window's thread.
    std::unique_ptr<ProblemPrompts> problemPrompts_;
    AppServices services_;
    // The controls' places as the window grows; the window's thread.
    WindowLayout layout_;
    std::unique_ptr<FileListPart> fileList_;
    std::unique_ptr<SaveJobDriver> saveJob_;
    bool isSaving_ = false;
    int mousePointer_ = pointer::Default;
    std::optional<QCursor> customPointer_;
};

}  // namespace slidevane
