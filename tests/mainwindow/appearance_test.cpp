// The skin, the face colour and the pointer rules of the main window.
#include "mainwindow/appearance.h"
#include "mainwindow/form1.h"
#include "platform/face_colour.h"
#include "platform/progress_bar.h"
#include "support/fakes.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Reads the colour the widget's palette holds for the Window role, which is what the tests compare
// against white or the face colour.
QColor background(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

// Creates the parent folders first, then writes the bytes; an empty QByteArray leaves an empty
// file, which the refused-skin test relies on.
void writeFile(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Delivers a button-less mouse move at the widget's centre with sendEvent, so the widget's
// handlers have run when this returns and the pointer can be read at once.
void moveOver(QWidget* widget) {
    const QPoint centre = widget->rect().center();
    QMouseEvent move(QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Gives the WindowFixture tests their own suite name; programFolder, form, fakes and load() all
// come from the fixture.
class Appearance : public WindowFixture {};

}  // namespace

TEST_F(Appearance, WithoutTheSkinFileTheWindowStaysWhiteAndTheSkinIsUntouched) {
    // A folder of that name is not a skin file.
    ASSERT_TRUE(QDir().mkpath(programFolder.filePath(QStringLiteral("x/o.cjs"))));
    load();
    for (QWidget* w : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->Frame1),
                       static_cast<QWidget*>(form->Frame2)})
        EXPECT_EQ(background(w), QColor(Qt::white)) << w->metaObject()->className();
    // The fake skin records every call as text, so an empty list means the skin was never asked to
    // load.
    EXPECT_TRUE(fakes.skin.calls.isEmpty());
    EXPECT_TRUE(fakes.prompts.messages.empty());
}

TEST_F(Appearance, WithTheSkinFileTheFaceColourComesFirstThenTheSkinInItsOrder) {
    const QString skin = programFolder.filePath(QStringLiteral("x/o.cjs"));
    writeFile(skin, "skin");
    // If the face colour were white, the background checks below would pass even without the skin
    // branch.
    ASSERT_NE(FaceColour(), QColor(Qt::white)) << "the test needs a face colour other than white";
    load();
    for (QWidget* w : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->Frame1),
                       static_cast<QWidget*>(form->Frame2)})
        EXPECT_EQ(background(w), FaceColour()) << w->metaObject()->className();
    // The order matters: the skin is loaded from the path with an empty second argument, its
    // options are applied and set, and only then is it applied to the window, whose id is cast to
    // qint32.
    EXPECT_EQ(
        fakes.skin.calls,
        QStringList({QStringLiteral("LoadSkin(%1, )").arg(skin), "ApplyOptions()",
                     "setApplyOptions(1)", "setApplyColors(true)", "setApplyMetrics(true)",
                     QStringLiteral("ApplyWindow(%1)").arg(static_cast<qint32>(form->winId()))}));
    EXPECT_TRUE(fakes.prompts.messages.empty());
}

TEST_F(Appearance, ARefusedSkinIsReportedAtLine102AndTheColoursStay) {
    // An empty file, present under the skin name, which the fake refuses.
    writeFile(programFolder.filePath(QStringLiteral("x/o.cjs")), QByteArray());
    load();
    ASSERT_EQ(fakes.prompts.failureTexts().size(), 1);
    EXPECT_TRUE(fakes.prompts.failureTexts().first().contains(
        QStringLiteral("in Pelmora2021/08/31.Form1.Form_Load at line 102")));
    // The face colour is already in place when the skin load fails, so it is set before LoadSkin
    // and not undone.
    EXPECT_EQ(background(form.get()), FaceColour());
    EXPECT_EQ(background(form->Frame1), FaceColour());
    // Only the LoadSkin call was made; none of the apply steps follow a refusal.
    EXPECT_EQ(fakes.skin.calls.size(), 1);
    // Start-up went on.
    EXPECT_EQ(form->Combo1->currentIndex(), 0);
}

TEST_F(Appearance, PointerRulesOverButtonsBackgroundAndFrames) {
    load();
    // Each case sets a starting pointer, moves over the widgets in order and expects the form's
    // pointer afterwards: buttons set Custom, the form and its frames set Default after a button,
    // other controls keep what the button set, and Busy is never changed.
    const struct {
        const char* name;
        int start;
        std::vector<QWidget*> path;
        int end;
    } cases[] = {
        {"button shows the hand", pointer::Default, {form->PushButton1}, pointer::Custom},
        {"every button", pointer::Default, {form->PushButton2}, pointer::Custom},
        {"button inside a frame", pointer::Default, {form->PushButton4}, pointer::Custom},
        {"Move Down", pointer::Default, {form->PushButton6}, pointer::Custom},
        {"button then frame",
         pointer::Default,
         {form->PushButton8, form->Frame1},
         pointer::Default},
        {"button then other frame",
         pointer::Default,
         {form->PushButton3, form->Frame2},
         pointer::Default},
        {"button then background",
         pointer::Default,
         {form->PushButton5, form.get()},
         pointer::Default},
        {"button then selector",
         pointer::Default,
         {form->PushButton7, form->Combo1},
         pointer::Custom},
        {"button then text box",
         pointer::Default,
         {form->PushButton7, form->Text3},
         pointer::Custom},
        {"button then progress bar",
         pointer::Default,
         {form->PushButton7, form->ProgressBar1},
         pointer::Custom},
        {"arrow set elsewhere, then background", pointer::Arrow, {form.get()}, pointer::Default},
        {"busy over a button", pointer::Busy, {form->PushButton1}, pointer::Busy},
        {"busy over the background", pointer::Busy, {form.get(), form->Frame1}, pointer::Busy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the start for each case keeps one case's pointer from carrying into the next.
        form->setMousePointer(c.start);
        for (QWidget* w : c.path) moveOver(w);
        EXPECT_EQ(form->mousePointer(), c.end);
    }
}
