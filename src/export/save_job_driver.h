#pragma once

#include "export/powerpoint.h"
#include "export/save_options.h"

#include <QString>

#include <optional>

class QWidget;

namespace slidevane {

class PictureBox;
class SaveJobWindow;

// "Start Saving": one save job over the window's file list, in list order, with the save option
// chosen on the window.
class SaveJobDriver {
  public:
    // `creator` and `canvas` are the window's hidden picture boxes; `imageLayout` lives as long
    // as the program; the image option dialog is shown over `dialogParent`, with the pointer
    // file of `programFolder`.
    SaveJobDriver(ExportServices services, SaveJobWindow& window, PictureBox& creator,
                  PictureBox& canvas, qint16& imageLayout, QString programFolder,
                  QWidget* dialogParent);

    void PushButton2_Click();

    // Whether a job is saving its files.
    bool running() const { return running_; }
    // While a job runs: asks "Stop after the current file?"; Yes ends the job once the file
    // being saved is done, with the usual closing box, and keeps what was written.
    void askToStop();

  private:
    // The option chosen on the window now; none when no option is chosen.
    std::optional<SaveOption> chosenOption() const;
    // Tells the engine which presentations the job opens, in order, and which slides it copies.
    void expectFiles(const QString& answer);

    ExportServices services_;
    SaveJobWindow& window_;
    qint16& imageLayout_;
    QString programFolder_;
    QWidget* dialogParent_;
    Powerpoint powerpoint_;
    bool running_ = false;
    bool stopAsked_ = false;
};

}  // namespace slidevane
