#pragma once

#include "mainwindow/problem_prompts.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace slidevane {

// The one dialog after a job that kept its problems: the job's last words ("Done.") and what it
// wrote, then every problem (file, message, procedure, line), copyable as text.
class ProblemListDialog : public QDialog {
  public:
    ProblemListDialog(const QString& heading, const QString& counts,
                      const std::vector<Problem>& problems, QWidget* parent = nullptr);

    // Every problem, one line each: "file: message (procedure at line N)".
    QString text() const;
    // Puts text() on the system clipboard.
    void copyAll();

    QLabel* headingLabel;
    QLabel* countsLabel;
    QTreeWidget* list;
    QPushButton* copyButton;
    QPushButton* okButton;

  private:
    std::vector<Problem> problems_;
};

}  // namespace slidevane
