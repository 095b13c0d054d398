#include "mainwindow/appearance.h"

#include "common/failure.h"
#include "export/image_option_dialog.h"
#include "mainwindow/face_colour.h"
#include "mainwindow/form1.h"
#include "platform/file_system.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "mainwindow/progress_bar.h"

namespace slidevane {

namespace {

constexpr qint32 kApplyOptionsBit = 1;

// A skin file counts when the directory listing for normal files would name it: it exists and
// is neither a folder nor hidden nor a system entry.
bool skinFilePresent(FileSystem& fs, const QString& path) {
    int bits = 0;
    if (!skipSilently([&] { bits = fs.attributes(path); })) return false;
    return (bits & (attr::Directory | attr::Hidden | attr::System)) == 0;
}

QString boolText(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Runs a pointer rule when the mouse moves over the watched control.
class PointerRule : public QObject {
  public:
    PointerRule(Form1& form, int code) : QObject(&form), form_(form), code_(code) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && form_.mousePointer() != pointer::Busy)
            skipSilently([&] { form_.setMousePointer(code_); });
        return QObject::eventFilter(watched, event);
    }

  private:
    Form1& form_;
    int code_;
};

void watch(QWidget* control, PointerRule* rule) {
    control->setMouseTracking(true);
    control->installEventFilter(rule);
    // Each control's own rule decides; the move must not reach the frame or window below.
    control->setAttribute(Qt::WA_NoMousePropagation);
}

}  // namespace

void SkinFramework::LoadSkin(const QString& path, const QString& iniFileName) {
    calls << QStringLiteral("LoadSkin(%1, %2)").arg(path, iniFileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Failure(fail::FileNotFound);
    if (file.size() == 0) throw Failure(fail::InvalidProcedureCall);
}

qint32 SkinFramework::ApplyOptions() {
    calls << QStringLiteral("ApplyOptions()");
    return applyOptions_;
}

void SkinFramework::setApplyOptions(qint32 options) {
    calls << QStringLiteral("setApplyOptions(%1)").arg(options);
    applyOptions_ = options;
}

void SkinFramework::setApplyColors(bool on) {
    calls << QStringLiteral("setApplyColors(%1)").arg(boolText(on));
}

void SkinFramework::setApplyMetrics(bool on) {
    calls << QStringLiteral("setApplyMetrics(%1)").arg(boolText(on));
}

void SkinFramework::ApplyWindow(qint32 handle) {
    calls << QStringLiteral("ApplyWindow(%1)").arg(handle);
}

void ApplySkin(Form1& form) {
    const QString skinFile = form.services().programFolder + kSkinFile;
    if (!skinFilePresent(form.services().fs, skinFile)) return;
    // The window and then its frames; these colours stay even when the skin is refused.
    ApplyFaceColour(form);
    SkinFramework& skin = *form.SkinFramework1;
    skin.LoadSkin(skinFile, QString());
    skin.setApplyOptions(skin.ApplyOptions() | kApplyOptionsBit);
    skin.setApplyColors(true);
    skin.setApplyMetrics(true);
    skin.ApplyWindow(static_cast<qint32>(form.winId()));
}

QString HandPointerPath(const QString& programFolder) {
    return programFolder + QLatin1Char('/') + kHandPointerFile;
}

void InstallPointerRules(Form1& form) {
    auto* hand = new PointerRule(form, pointer::Custom);
    for (QPushButton* button :
         {form.PushButton1, form.PushButton2, form.PushButton3, form.PushButton4, form.PushButton5,
          form.PushButton6, form.PushButton7, form.PushButton8})
        watch(button, hand);
    auto* arrow = new PointerRule(form, pointer::Default);
    watch(form.Frame1, arrow);
    watch(form.Frame2, arrow);
    form.setMouseTracking(true);
    form.installEventFilter(arrow);
    // These have no rule: the pointer keeps its last state over them.
    for (QWidget* control :
         {static_cast<QWidget*>(form.ListView1), static_cast<QWidget*>(form.Combo1),
          static_cast<QWidget*>(form.Text3), static_cast<QWidget*>(form.ProgressBar1)})
        control->setAttribute(Qt::WA_NoMousePropagation);
}

}  // namespace slidevane
