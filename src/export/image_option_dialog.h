#pragma once

#include <QCursor>
#include <QDialog>
#include <QString>

#include <optional>

class QPushButton;
class QRadioButton;

namespace slidevane {

class FileSystem;
class Prompts;

// "Image Option": the modal choice between joining slides top to bottom (ImageLayout 1) and
// left to right (2) before a joined-image job. Each showing is a fresh dialog with
// "Top to Bottom " selected; OK stores the choice, closing the window leaves ImageLayout as it
// was. Show it through Prompts::showModal.
class Form2 : public QDialog {
  public:
    // `programFolder` is where the optional pointer file lives. Loading (Form_Load) happens
    // here, as the dialog is created.
    Form2(qint16& imageLayout, Prompts& prompts, FileSystem& fs, QString programFolder,
          QWidget* parent = nullptr);

    void Form_Load();
    void PushButton1_Click();

    // The pointer shown over the OK button, when the pointer file was loaded.
    const std::optional<QCursor>& customPointer() const { return customPointer_; }

    QRadioButton* Option1;
    QRadioButton* Option2;
    QPushButton* PushButton1;

  private:
    qint16& imageLayout_;
    Prompts& prompts_;
    FileSystem& fs_;
    QString programFolder_;
    std::optional<QCursor> customPointer_;
};

}  // namespace slidevane
