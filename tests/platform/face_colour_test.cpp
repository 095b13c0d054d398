/*
 * Checks that ApplyFaceColour gives the window, its option buttons, check boxes and group frames,
 * and the labels and buttons inside a frame, the palette's button colour as a filled background.
 * Push buttons, text fields, lists, progress bars and a label inside a line edit are left
 * unfilled. The fixture swaps in a palette with a distinctive button colour and puts the saved one
 * back after each test.
 */
#include "platform/face_colour.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;

namespace {

// A face colour no widget has by chance.
class FaceColour : public ::testing::Test {
  protected:
    FaceColour() : saved_(QApplication::palette()) {
        QPalette palette = saved_;
        palette.setColor(QPalette::Button, QColor(201, 17, 99));
        QApplication::setPalette(palette);
    }
    ~FaceColour() override { QApplication::setPalette(saved_); }

    // The fixture sets the Button role but this checks each widget's Window role and
    // autoFillBackground, so a pass means the colour was copied into the background that gets
    // painted.
    static bool hasFace(const QWidget& w) {
        return w.autoFillBackground() && w.palette().color(QPalette::Window) == QColor(201, 17, 99);
    }

  private:
    QPalette saved_;
};

TEST_F(FaceColour, WindowOptionsCheckBoxesFramesAndLabelsTakeIt) {
    QWidget window;
    auto* option = new QRadioButton("o", &window);
    auto* check = new QCheckBox("c", &window);
    auto* frame = new QGroupBox("f", &window);
    auto* labelInFrame = new QLabel("l", frame);
    auto* optionInFrame = new QRadioButton("o2", frame);
    auto* button = new QPushButton("b", &window);
    auto* text = new QLineEdit(&window);
    auto* list = new QTreeWidget(&window);
    auto* progress = new QProgressBar(&window);
    auto* composite = new QLineEdit(&window);
    auto* innerLabel = new QLabel("inner", composite);  // part of another control

    ApplyFaceColour(window);

    EXPECT_TRUE(hasFace(window));
    for (QWidget* w :
         std::initializer_list<QWidget*>{option, check, frame, labelInFrame, optionInFrame})
        EXPECT_TRUE(hasFace(*w)) << w->metaObject()->className();
    for (QWidget* w : std::initializer_list<QWidget*>{button, text, list, progress, innerLabel})
        EXPECT_FALSE(w->autoFillBackground()) << w->metaObject()->className();
    // The name is qualified because, inside TEST_F, the bare name FaceColour refers to the fixture
    // class.
    EXPECT_EQ(slidevane::FaceColour(), QColor(201, 17, 99));
}

}  // namespace
