#pragma once

#include "mainwindow/app_services.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace slidevane {

class PictureBox;
class Powerpoint;
class ProgressBar;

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
    QTreeWidget* ListView1;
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

    // True (-1) while a save job runs.
    qint16 IsSaving = 0;

private:
    AppServices services_;
    qint16& imageLayout_;
    std::unique_ptr<Powerpoint> powerpoint_;
    int mousePointer_ = pointer::Default;
    std::optional<QCursor> customPointer_;
};

}  // namespace slidevane
