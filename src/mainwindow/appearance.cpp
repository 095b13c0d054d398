#include "mainwindow/appearance.h"

#include "common/failure.h"
#include "mainwindow/form1.h"
#include "mainwindow/skin_framework.h"
#include "platform/face_colour.h"
#include "platform/file_system.h"
#include "platform/progress_bar.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace slidevane {

namespace {

constexpr qint32 kApplyOptionsBit = 1;

// A skin file counts when the directory listing for normal files would name it: it exists and
// is neither a folder nor hidden nor a system entry.
bool skinFilePresent(FileSystem& fs, const QString& path) {
    int bits = 0;
    if (!SkipSilently([&] { bits = fs.attributes(path); })) return false;
    return (bits & (attr::Directory | attr::Hidden | attr::System)) == 0;
}

// Runs a pointer rule when the mouse moves over the watched control.
class PointerRule : public QObject {
  public:
    PointerRule(Form1& form, int code) : QObject(&form), form_(form), code_(code) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && form_.mousePointer() != pointer::Busy)
            SkipSilently([&] { form_.setMousePointer(code_); });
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

void Form1::applySkin() {
    const QString skinFile = services().programFolder + kSkinFile;
    if (!skinFilePresent(services().fs, skinFile)) return;
    // The window and then its frames; these colours stay even when the skin is refused.
    ApplyFaceColour(*this);
    SkinFramework& skin = *SkinFramework1;
    skin.LoadSkin(skinFile, QString());
    skin.setApplyOptions(skin.ApplyOptions() | kApplyOptionsBit);
    skin.setApplyColors(true);
    skin.setApplyMetrics(true);
    skin.ApplyWindow(static_cast<qint32>(winId()));
}

void Form1::installPointerRules() {
    auto* hand = new PointerRule(*this, pointer::Custom);
    for (QPushButton* button : {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5,
                                PushButton6, PushButton7, PushButton8})
        watch(button, hand);
    auto* arrow = new PointerRule(*this, pointer::Default);
    watch(Frame1, arrow);
    watch(Frame2, arrow);
    setMouseTracking(true);
    installEventFilter(arrow);
    // These have no rule: the pointer keeps its last state over them.
    for (QWidget* control : {static_cast<QWidget*>(ListView1), static_cast<QWidget*>(Combo1),
                             static_cast<QWidget*>(Text3), static_cast<QWidget*>(ProgressBar1)})
        control->setAttribute(Qt::WA_NoMousePropagation);
}

}  // namespace slidevane
