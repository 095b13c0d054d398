#pragma once

#include "export/job_counts.h"
#include "export/powerpoint.h"
#include "export/save_options.h"

#include <QString>

#include <optional>

class QWidget;

namespace slidevane {

class PictureBox;
class Procedure;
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
    // The steps of PushButton2_Click; their statements are numbered in its procedure `p`.

    // The job proper, once the list, the output folder and the running-instance check allow it.
    void runJob(Procedure& p);
    // What the chosen option needs before the job starts: the slide number of "x slide", the
    // layout of a joined image. Returns the slide number as typed (empty for the other
    // options), none when it was cancelled.
    std::optional<QString> askOptionDetails(Procedure& p);
    // Asked until the answer is numeric; none when cancelled.
    std::optional<QString> askSlideNumber(Procedure& p);
    // The image option dialog, which sets the joined image's layout.
    void chooseLayout(Procedure& p);
    // Every listed file in order, until the list ends, a stop is asked for or the job ends;
    // counts the files listed and those begun.
    void saveFiles(Procedure& p, const QString& answer, JobCounts& counts);
    void showProgress(Procedure& p, int position, const QString& path);
    // One file, with the option chosen at this moment; `answer` is the typed slide number.
    void saveFile(Procedure& p, const QString& path, const QString& answer);

    // Images the exports have written, in this job and before.
    int imagesWritten() const;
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
