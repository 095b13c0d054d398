#pragma once

#include "common/prompts.h"

#include <QSet>
#include <QString>

#include <vector>

namespace slidevane {

// One failure report of a job, for the list shown after it.
struct Problem {
    QString file;  // the presentation being saved; empty outside one
    QString description;
    QString tag;
    int line = 0;
};

// The window's boxes. Everything goes to the boxes of `shown`, except that a report that only
// follows from an earlier one of its procedure is not shown (its cause was said), and that
// while a job keeps its problems for the end its failure reports are kept here instead of
// shown, so that the job does not wait on a box nobody reads. Touched on the window's thread
// only.
class ProblemPrompts : public Prompts {
  public:
    explicit ProblemPrompts(Prompts& shown) : shown_(shown) {}

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    void showModal(QDialog& dialog) override;
    void failureReport(const QString& description, const QString& tag, int line) override;
    void followingReport(const QString& description, const QString& tag, int line) override;
    void notice(const QString& text, const QString& detail) override;

    // A job begins: its problems are counted from none, and kept when `keep`, else shown.
    void beginJob(bool keep);
    // The reports from now on are about `path`.
    void beginFile(const QString& path) { file_ = path; }
    // The job is over: reports are shown again.
    void endJob();

    // The job's problems kept so far, in the order they came.
    const std::vector<Problem>& kept() const { return kept_; }
    // The job's files that had a failure report, kept or shown.
    int filesWithProblems() const { return static_cast<int>(filesWithProblems_.size()); }

  private:
    void count();

    Prompts& shown_;
    bool inJob_ = false;
    bool keep_ = false;
    QString file_;
    std::vector<Problem> kept_;
    QSet<QString> filesWithProblems_;
};

}  // namespace slidevane
