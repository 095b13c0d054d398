#pragma once

#include "common/prompts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace slidevane {

// The boxes of a job run from the command line, where nobody answers them: every message and
// failure report becomes one line on standard error (handed to `writeLine`), beginning with the
// file being processed. Failure reports keep their description, location tag and line number;
// the support sentence, which asks for a screenshot, is left out. Of the failure reports of one
// file only the first is written, with the number of those that followed it (they mostly
// follow from it), unless `verbose` asks for all; a report outside a file is always written. Input
// boxes answer Cancel, questions Yes.
class ConsolePrompts : public Prompts {
  public:
    explicit ConsolePrompts(std::function<void(const QString&)> writeLine, bool verbose = false)
        : writeLine_(std::move(writeLine)), verbose_(verbose) {}
    ~ConsolePrompts() override { finishFile(); }

    Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                   const QString& title = {}) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    void showModal(QDialog& dialog) override;
    void failureReport(const QString& description, const QString& tag, int line) override;

    // The file named at the start of each line; none: the line starts with the program's name.
    // What is held back of the file before is written first.
    void setCurrentFile(const QString& fileName) {
        finishFile();
        currentFile_ = fileName;
    }
    void setVerbose(bool verbose) { verbose_ = verbose; }
    // Writes the first failure report of the current file, if it is still held back.
    void finishFile();
    // Failure reports so far.
    int reports() const { return reports_; }
    // The lines written for files since the last call, as written (a job's record of each
    // file's reports).
    QStringList takeFileLines() { return std::exchange(fileLines_, {}); }

    // Line breaks of a text, of whatever kind, as single blanks.
    static QString oneLine(const QString& text);

  private:
    void write(const QString& text);

    std::function<void(const QString&)> writeLine_;
    bool verbose_ = false;
    QString currentFile_;
    int reports_ = 0;
    QString firstReport_;  // of the current file, held back until the file is done
    int laterReports_ = 0;
    QStringList fileLines_;
};

}  // namespace slidevane
