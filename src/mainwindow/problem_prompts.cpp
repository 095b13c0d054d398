/*
 * Sits between the window and the real prompts: ordinary boxes pass straight through, while
 * failure reports are counted by file and, during a job that keeps problems, stored instead of
 * shown. beginJob and endJob bracket a job, and beginFile sets the file that later reports are
 * filed under.
 */
#include "mainwindow/problem_prompts.h"

namespace slidevane {

Prompts::Answer ProblemPrompts::message(const QString& text, Buttons buttons, Icon icon,
                                        const QString& title) {
    return shown_.message(text, buttons, icon, title);
}

std::optional<QString> ProblemPrompts::input(const QString& prompt, const QString& title,
                                             const QString& defaultText) {
    return shown_.input(prompt, title, defaultText);
}

void ProblemPrompts::showModal(QDialog& dialog) {
    shown_.showModal(dialog);
}

void ProblemPrompts::notice(const QString& text, const QString& detail) {
    shown_.notice(text, detail);
}

void ProblemPrompts::failureReport(const QString& description, const QString& tag, int line) {
    // Counted before the choice, so a shown report counts toward the files with problems just as a
    // kept one does.
    count();
    if (inJob_ && keep_) {
        kept_.push_back({file_, description, tag, line});
        return;
    }
    shown_.failureReport(description, tag, line);
}

// Only counted: never shown or kept.
void ProblemPrompts::followingReport(const QString&, const QString&, int) {
    count();
}

void ProblemPrompts::beginJob(bool keep) {
    inJob_ = true;
    keep_ = keep;
    file_.clear();
    kept_.clear();
    filesWithProblems_.clear();
}

void ProblemPrompts::endJob() {
    inJob_ = false;
    file_.clear();
}

void ProblemPrompts::count() {
    // Outside a job or before any file has begun, nothing is counted; the set holds each file
    // once, however many reports it had.
    if (inJob_ && !file_.isEmpty()) filesWithProblems_.insert(file_);
}

}  // namespace slidevane
