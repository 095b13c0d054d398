#pragma once

#include <QString>

#include <optional>

class QDialog;

namespace slidevane {

// Every modal box and dialog the program opens goes through here, so that tests can answer
// them and read exactly what was shown.
class Prompts {
  public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { None, Warning };
    enum class Answer { Ok, Yes, No };

    virtual ~Prompts() = default;
    // A message box. An empty title shows the application title.
    virtual Answer message(const QString& text, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None, const QString& title = {}) = 0;
    // An input box: the text entered, or nothing for Cancel (OK on an empty box answers the
    // empty text).
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText = {}) = 0;
    // Shows one of the program's own dialogs modally and returns when it has closed.
    virtual void showModal(QDialog& dialog) = 0;
    // A failure report of the procedure with location tag `tag` at `line`: by default the
    // "Application Error" box with the report's text (FailureReportText).
    virtual void failureReport(const QString& description, const QString& tag, int line);
    // A failure report that only follows from an earlier one of the same procedure (the
    // presentation was never opened, the picture never taken): by default reported as any.
    virtual void followingReport(const QString& description, const QString& tag, int line);
    // A notice with a second line beneath its text (what a job wrote, say): by default the
    // notice alone.
    virtual void notice(const QString& text, const QString& detail);
};

}  // namespace slidevane
