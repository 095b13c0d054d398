#include "mainwindow/form1.h"

#include "common/failure.h"
#include "common/units.h"
#include "export/picture_box.h"
#include "export/save_job_driver.h"
#include "mainwindow/problem_list_dialog.h"
#include "mainwindow/problem_timing.h"
#include "mainwindow/push_button.h"
#include "mainwindow/resolution_choice.h"
#include "platform/progress_bar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace slidevane {

namespace {

// The window at its designed size.
QSize designedSize() {
    return QSize(TwipsToPixels(8040), TwipsToPixels(6570));
}

// The same services, with the window's boxes going through `prompts`.
AppServices withPrompts(const AppServices& s, Prompts& prompts) {
    return AppServices{s.engine, s.clipboard,  prompts,         s.fs,
                       s.events, s.settings,   s.dialogs,       s.shell,
                       s.skin,   s.endProgram, s.programFolder, s.scratchFolder};
}

using Growth = WindowLayout::Growth;
// Shares of the window's growth: the list takes it all; the controls below it move down and
// widen, those in two columns each taking half of the width.
constexpr Growth kList{.width = 1, .height = 1};
constexpr Growth kBesideList{.x = 1};
constexpr Growth kUpperBesideList{.x = 1, .height = 0.5};
constexpr Growth kLowerBesideList{.x = 1, .y = 0.5, .height = 0.5};
constexpr Growth kLeftHalf{.y = 1, .width = 0.5};
constexpr Growth kRightHalf{.x = 0.5, .y = 1, .width = 0.5};
constexpr Growth kBelowList{.y = 1, .width = 1};
constexpr Growth kWider{.width = 1};
constexpr Growth kBelow{.y = 1};

QFont arialBold(qreal points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// The designed look before any skin: a white background. Its text is dark whatever the desktop's
// theme, or a dark theme's light text would vanish on the white.
void paintWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::darkGray);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QPushButton* pushButton(QWidget* parent, const QString& caption) {
    auto* button = new PushButton(caption, parent);
    button->setFont(arialBold(11.25));
    return button;
}

// The output folder's box takes no typing (the "..." button picks the folder and checks it):
// it looks so, greyed as a read-only box is, while its text can still be selected and copied.
void lookReadOnly(QLineEdit* box) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    box->setToolTip(QStringLiteral("Choose the folder with the \"...\" button."));
}

}  // namespace

Form1::Form1(AppServices services, qint16& imageLayout, QWidget* parent)
    : QWidget(parent),
      problemPrompts_(std::make_unique<ProblemPrompts>(services.prompts)),
      services_(withPrompts(services, *problemPrompts_)),
      layout_(designedSize()) {
    setFont(arialBold(9));
    // Not smaller than designed; larger gives the list the room, for long paths.
    setMinimumSize(designedSize());
    resize(designedSize());
    paintWhite(this);
    const auto place = [this](QWidget* widget, int left, int top, int width, int height,
                              Growth growth) {
        layout_.add(widget, TwipsRect(left, top, width, height), growth);
    };

    fileList_ = std::make_unique<FileListPart>(
        FileListPartServices{services_.prompts, services_.fs, services_.events, services_.settings,
                             services_.dialogs, services_.programFolder,
                             [this] { return isSaving_; }},
        *this, this);
    // The list sets itself up; the window only places it.
    ListView1 = fileList_->ListView1;
    place(ListView1, 120, 120, 6840, 2535, kList);

    PushButton3 = pushButton(this, QStringLiteral("Move Up"));
    place(PushButton3, 7065, 120, 855, 1200, kUpperBesideList);
    PushButton6 = pushButton(this, QStringLiteral("Move Down"));
    place(PushButton6, 7065, 1440, 855, 1200, kLowerBesideList);
    PushButton1 = pushButton(this, QStringLiteral("Add PowerPoint Files"));
    place(PushButton1, 120, 2745, 3840, 405, kLeftHalf);
    PushButton5 = pushButton(this, QStringLiteral("Add All Files In Folder"));
    place(PushButton5, 4080, 2745, 3840, 405, kRightHalf);
    PushButton7 = pushButton(this, QStringLiteral("Clear List"));
    place(PushButton7, 120, 3240, 3840, 405, kLeftHalf);
    PushButton8 = pushButton(this, QStringLiteral("Load Sample/Example Files"));
    place(PushButton8, 4080, 3240, 3840, 405, kRightHalf);

    Frame2 = new QGroupBox(QStringLiteral("Save Options"), this);
    place(Frame2, 120, 3705, 7800, 810, kBelowList);
    paintWhite(Frame2);
    Combo1 = new QComboBox(Frame2);
    Combo1->setEditable(false);
    place(Combo1, 240, 300, 7275, 345, kWider);
    resolutionChoice = new ResolutionChoice(services_.settings, services_.prompts, Frame2, Combo1);
    resolutionChoice->updateToolTips();

    Frame1 = new QGroupBox(QStringLiteral("Save To Folder"), this);
    place(Frame1, 120, 4590, 7800, 810, kBelowList);
    paintWhite(Frame1);
    Text3 = new QLineEdit(Frame1);
    Text3->setReadOnly(true);
    lookReadOnly(Text3);
    place(Text3, 240, 300, 6750, 345, kWider);
    PushButton4 = pushButton(Frame1, QStringLiteral("..."));
    place(PushButton4, 7080, 300, 495, 345, kBesideList);

    PushButton2 = pushButton(this, QStringLiteral("Start Saving"));
    place(PushButton2, 120, 5520, 7800, 405, kBelowList);
    ProgressBar1 = new ProgressBar(this);
    ProgressBar1->setText(QStringLiteral("Progress Bar"));
    place(ProgressBar1, 120, 6040, 7800, 405, kBelowList);

    // Below the visible client area: they only carry pictures.
    Creator = new PictureBox(this);
    place(Creator, 840, 6900, 615, 495, kBelow);
    Creator->setAutoSize(true);
    pictCanvas = new PictureBox(this);
    place(pictCanvas, 135, 6900, 495, 495, kBelow);

    saveJob_ = std::make_unique<SaveJobDriver>(
        ExportServices{services_.engine, services_.clipboard, services_.prompts, services_.fs,
                       services_.events, services_.scratchFolder},
        *this, *Creator, *pictCanvas, imageLayout, services_.programFolder, this);
    SkinFramework1 = &services_.skin;
    resolutionChoice->offerStop([this] { return saveJob_->running(); },
                                [this] { saveJob_->askToStop(); });

    connect(PushButton1, &QPushButton::clicked, this, [this] { fileList_->PushButton1_Click(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { fileList_->PushButton3_Click(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { fileList_->PushButton5_Click(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { fileList_->PushButton6_Click(); });
    connect(PushButton7, &QPushButton::clicked, this, [this] { fileList_->PushButton7_Click(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { saveJob_->PushButton2_Click(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    // Only a selector that takes typing has a text of its own to change.
    connect(Combo1, &QComboBox::editTextChanged, this, [this] { Combo1_Change(); });
    connect(Text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Click(); });
    connect(PushButton8, &QPushButton::clicked, this, [this] { PushButton8_Click(); });
    installPointerRules();
}

Form1::~Form1() = default;

int Form1::fileCount() const {
    return fileList_->fileCount();
}

QString Form1::fileAt(int position) const {
    return fileList_->fileAt(position);
}

void Form1::addFile(const QString& path) {
    fileList_->addFile(path);
}

QString Form1::outputFolderText() const {
    return Text3->text();
}

QString Form1::saveOptionText() const {
    return Combo1->currentText();
}

ImageFormat Form1::imageFormat() const {
    return ReadImageFormat(services_.settings);
}

ProgressBar& Form1::progressBar() {
    return *ProgressBar1;
}

void Form1::setMousePointer(int code) {
    if (code != pointer::Default && code != pointer::Arrow && code != pointer::Busy &&
        code != pointer::Custom)
        throw Failure(fail::InvalidPropertyValue);
    mousePointer_ = code;
    switch (code) {
        case pointer::Default:
            unsetCursor();
            break;
        case pointer::Arrow:
            setCursor(Qt::ArrowCursor);
            break;
        case pointer::Busy:
            setCursor(Qt::WaitCursor);
            break;
        case pointer::Custom:
            setCursor(customPointer_ ? *customPointer_ : QCursor(Qt::ArrowCursor));
            break;
    }
}

void Form1::setCustomPointer(const QCursor& cursor) {
    customPointer_ = cursor;
    if (mousePointer_ == pointer::Custom) setCursor(cursor);
}

void Form1::jobBegins() {
    problemPrompts_->beginJob(ReadProblemTiming(services_.settings) == ProblemTiming::AtTheEnd);
}

void Form1::fileBegins(const QString& path) {
    problemPrompts_->beginFile(path);
}

void Form1::jobEnds(const JobCounts& counts) {
    const QString done = QStringLiteral("Done.");
    JobCounts shown = counts;
    shown.filesWithProblems = problemPrompts_->filesWithProblems();
    const std::vector<Problem> kept = problemPrompts_->kept();
    problemPrompts_->endJob();
    if (kept.empty()) {
        services_.prompts.notice(done, JobCountsText(shown));
        return;
    }
    ProblemListDialog dialog(done, JobCountsText(shown), kept, this);
    services_.prompts.showModal(dialog);
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int listBefore = ListView1->width();
    layout_.apply(size());
    // The path column grows and shrinks with the list, so that the room shows more of the paths;
    // a width the user gave it by dragging is kept relative to the list's.
    const int grown = ListView1->width() - listBefore;
    if (grown != 0) ListView1->setColumnWidth(0, std::max(1, ListView1->columnWidth(0) + grown));
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // Escape reaches the window from whichever control has the focus: while a job runs it asks
    // whether to stop.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        saveJob_->running()) {
        saveJob_->askToStop();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace slidevane
