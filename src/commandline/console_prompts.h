#pragma once

#include "common/prompts.h"

#include <QString>

#include <functional>

namespace slidevane {

// The boxes of a job run from the command line, where nobody answers them: every message and
// failure report becomes one line on standard error (handed to `writeLine`), beginning with the
// file being processed. Failure reports keep their description, location tag and line number;
// the support sentence, which asks for a screenshot, is left out. Input boxes answer Cancel,
// questions Yes.
class ConsolePrompts : public Prompts {
  public:
    explicit ConsolePrompts(std::function<void(const QString&)> writeLine)
        : writeLine_(std::move(writeLine)) {}

    Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                   const QString& title = {}) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    void showModal(QDialog& dialog) override;
    void failureReport(const QString& description, const QString& tag, int line) override;

    // The file named at the start of each line; none: the line starts with the program's name.
    void setCurrentFile(const QString& fileName) { currentFile_ = fileName; }
    // Failure reports so far.
    int reports() const { return reports_; }

    // Line breaks of a text, of whatever kind, as single blanks.
    static QString oneLine(const QString& text);

  private:
    void write(const QString& text);

    std::function<void(const QString&)> writeLine_;
    QString currentFile_;
    int reports_ = 0;
};

}  // namespace slidevane
