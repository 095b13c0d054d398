#pragma once

#include "common/prompts.h"

namespace slidevane {

// The real boxes: QMessageBox, QInputDialog, QDialog::exec.
class WidgetPrompts : public Prompts {
  public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    void showModal(QDialog& dialog) override;
    // The detail as the box's second line, beneath the text.
    void notice(const QString& text, const QString& detail) override;

    // A lone carriage return or CR LF shows as one line break.
    static QString displayText(const QString& text);
};

}  // namespace slidevane
