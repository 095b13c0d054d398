#pragma once

#include "export/powerpoint.h"

#include <QString>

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

  private:
    // Tells the engine which presentations the job opens, in order, and which slides it copies.
    void expectFiles(const QString& answer);

    ExportServices services_;
    SaveJobWindow& window_;
    qint16& imageLayout_;
    QString programFolder_;
    QWidget* dialogParent_;
    Powerpoint powerpoint_;
};

}  // namespace slidevane
