/*
 * Builds the list shown after a job that kept its problems: a bold heading, the counts, then a
 * four-column list with one row per problem. The same problems are also rendered as plain text
 * lines for the clipboard. Both views take the file through shownFile and the description through
 * oneLine, so a row and its text line name the same file and message.
 */
#include "mainwindow/problem_list_dialog.h"

#include "common/paths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace slidevane {

namespace {

// Line breaks of a description, of whatever kind, as single blanks: one row, one line.
QString oneLine(const QString& text) {
    // Compiled once for all calls. Any run of mixed CR and LF becomes one blank, e.g. "a\r\n\r\nb"
    // gives "a b"; trimming then drops the blank that a trailing break would leave.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

// An empty file means the report came outside any presentation, so the row shows the program's
// name instead.
QString shownFile(const Problem& problem) {
    return problem.file.isEmpty() ? QStringLiteral("slidevane") : DisplayPath(problem.file);
}

}  // namespace

ProblemListDialog::ProblemListDialog(const QString& heading, const QString& counts,
                                     const std::vector<Problem>& problems, QWidget* parent)
    : QDialog(parent), problems_(problems) {
    setWindowTitle(QStringLiteral("Problems"));
    auto* layout = new QVBoxLayout(this);
    headingLabel = new QLabel(heading, this);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);
    countsLabel = new QLabel(counts, this);
    layout->addWidget(headingLabel);
    layout->addWidget(countsLabel);

    list = new QTreeWidget(this);
    list->setColumnCount(4);
    list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Line"),
                           QStringLiteral("Problem"), QStringLiteral("Procedure")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each cell is also set as its tooltip, so text cut by the column width can still be read
    // whole.
    for (const Problem& problem : problems_) {
        const QStringList cells{shownFile(problem), QString::number(problem.line),
                                oneLine(problem.description), problem.tag.trimmed()};
        auto* item = new QTreeWidgetItem(cells);
        // Long paths and messages show whole in their tooltips.
        for (int column = 0; column < cells.size(); ++column)
            item->setToolTip(column, cells.at(column));
        list->addTopLevelItem(item);
    }
    // Long paths are cut in the middle, so that the line and the message stay in sight; the
    // tooltips and "Copy All" have them whole.
    list->setTextElideMode(Qt::ElideMiddle);
    for (int column = 0; column < list->columnCount(); ++column)
        list->resizeColumnToContents(column);
    // Columns are first fitted to their contents; then the file column is capped, e.g. a fitted
    // 400 px becomes 260 while 180 stays 180.
    constexpr int kWidestFile = 260;
    list->setColumnWidth(0, std::min(list->columnWidth(0), kWidestFile));
    list->setMinimumSize(720, 200);
    layout->addWidget(list, 1);

    auto* buttons = new QHBoxLayout;
    copyButton = new QPushButton(QStringLiteral("Copy All"), this);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    // Enter closes the dialog.
    okButton->setDefault(true);
    buttons->addWidget(copyButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    connect(copyButton, &QPushButton::clicked, this, [this] { copyAll(); });
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Built from problems_, not from the list cells, so paths are whole. The tag goes in as stored,
// untrimmed, directly before "at line ".
QString ProblemListDialog::text() const {
    QStringList lines;
    for (const Problem& problem : problems_) {
        lines << shownFile(problem) + QStringLiteral(": ") + oneLine(problem.description) +
                     QStringLiteral(" (") + problem.tag + QStringLiteral("at line ") +
                     QString::number(problem.line) + QLatin1Char(')');
    }
    // The trailing newline ends the last line too.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ProblemListDialog::copyAll() {
    QGuiApplication::clipboard()->setText(text());
}

}  // namespace slidevane
