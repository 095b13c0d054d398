#pragma once

#include <QProgressBar>

namespace slidevane {

// A progress bar showing a value from 0 to 100 and a text of its own. The text is shown as it
// stands: QProgressBar's format would read "%" in a file name as a placeholder.
class ProgressBar : public QProgressBar {
  public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const override { return text_; }

  private:
    QString text_;
};

}  // namespace slidevane
