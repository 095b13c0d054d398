// Every control of the main window at its designed place, size, font and caption.
#include "export/picture_box.h"
#include "filelist/file_list_view.h"
#include "mainwindow/form1.h"
#include "platform/progress_bar.h"
#include "support/fakes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// A rectangle in twips as pixels, 15 twips to the pixel.
QRect twips(int left, int top, int width, int height) {
    // Each of the four values is rounded on its own, so 6040 twips gives 402.67 and then 403
    // pixels, and a right edge is not always the rounded sum of left and width.
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0),
                 qRound(height / 15.0));
}

}  // namespace

// Builds the window on fake services and runs Form_Load directly, without showing it, before
// reading sizes.
TEST(MainWindowGeometry, EveryControlMatchesTheDesign) {
    FakeServices fakes;
    qint16 imageLayout = 1;
    Form1 form(fakes.services(), imageLayout);
    form.Form_Load();

    // Divided by 15 these give exactly 536 and 438, so no rounding is involved.
    EXPECT_EQ(form.size(), QSize(536, 438));  // 8040 x 6570 twips

    // Children of Frame1 and Frame2 are given relative to their frame, so Combo1 at 240, 300 twips
    // is 16, 20 pixels inside Frame2, not inside the form.
    const struct {
        const char* name;
        QWidget* control;
        QWidget* parent;
        QRect place;
    } controls[] = {
        {"ListView1", form.ListView1, &form, twips(120, 120, 6840, 2535)},
        {"PushButton3", form.PushButton3, &form, twips(7065, 120, 855, 1200)},
        {"PushButton6", form.PushButton6, &form, twips(7065, 1440, 855, 1200)},
        {"PushButton1", form.PushButton1, &form, twips(120, 2745, 3840, 405)},
        {"PushButton5", form.PushButton5, &form, twips(4080, 2745, 3840, 405)},
        {"PushButton7", form.PushButton7, &form, twips(120, 3240, 3840, 405)},
        {"PushButton8", form.PushButton8, &form, twips(4080, 3240, 3840, 405)},
        {"Frame2", form.Frame2, &form, twips(120, 3705, 7800, 810)},
        {"Combo1", form.Combo1, form.Frame2, twips(240, 300, 7275, 345)},
        {"Frame1", form.Frame1, &form, twips(120, 4590, 7800, 810)},
        {"Text3", form.Text3, form.Frame1, twips(240, 300, 6750, 345)},
        {"PushButton4", form.PushButton4, form.Frame1, twips(7080, 300, 495, 345)},
        {"PushButton2", form.PushButton2, &form, twips(120, 5520, 7800, 405)},
        {"ProgressBar1", form.ProgressBar1, &form, twips(120, 6040, 7800, 405)},
        {"Creator", form.Creator, &form, twips(840, 6900, 615, 495)},
        {"pictCanvas", form.pictCanvas, &form, twips(135, 6900, 495, 495)},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        // The parent is checked first because a geometry only means something relative to the
        // expected parent.
        EXPECT_EQ(c.control->parentWidget(), c.parent);
        EXPECT_EQ(c.control->geometry(), c.place);
    }
    // The picture boxes only carry pictures: below the visible client area.
    EXPECT_GE(form.Creator->y(), form.height());
    EXPECT_GE(form.pictCanvas->y(), form.height());
}

TEST(MainWindowGeometry, CaptionsAndFonts) {
    FakeServices fakes;
    qint16 imageLayout = 1;
    Form1 form(fakes.services(), imageLayout);
    form.Form_Load();

    const struct {
        QPushButton* button;
        const char* caption;
    } buttons[] = {
        {form.PushButton1, "Add PowerPoint Files"},
        {form.PushButton2, "Start Saving"},
        {form.PushButton3, "Move Up"},
        {form.PushButton4, "..."},
        {form.PushButton5, "Add All Files In Folder"},
        {form.PushButton6, "Move Down"},
        {form.PushButton7, "Clear List"},
        {form.PushButton8, "Load Sample/Example Files"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        // Buttons use 11.25 point bold Arial; pointSizeF keeps the quarter point that an integer
        // point size would lose.
        EXPECT_EQ(b.button->font().family(), QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(b.button->font().pointSizeF(), 11.25);
        EXPECT_TRUE(b.button->font().bold());
    }
    // The form and these containers and inputs carry 9 point bold Arial, smaller than the buttons.
    for (QWidget* inherits :
         {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.ListView1),
          static_cast<QWidget*>(form.Frame1), static_cast<QWidget*>(form.Frame2),
          static_cast<QWidget*>(form.Combo1), static_cast<QWidget*>(form.Text3)}) {
        SCOPED_TRACE(inherits->metaObject()->className());
        EXPECT_EQ(inherits->font().family(), QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(inherits->font().pointSizeF(), 9.0);
        EXPECT_TRUE(inherits->font().bold());
    }
    EXPECT_EQ(form.Frame2->title(), QStringLiteral("Save Options"));
    EXPECT_EQ(form.Frame1->title(), QStringLiteral("Save To Folder"));
    EXPECT_EQ(form.ProgressBar1->text(), QStringLiteral("Progress Bar"));
    // The selector is a fixed list and the output folder cannot be typed into; the list takes
    // drops and explains its use in its tooltip.
    EXPECT_FALSE(form.Combo1->isEditable());
    EXPECT_TRUE(form.Text3->isReadOnly());
    EXPECT_TRUE(form.ListView1->acceptDrops());
    EXPECT_EQ(form.ListView1->toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
}

TEST(MainWindowGeometry, AGrownWindowGivesTheListTheRoomAndKeepsTheMarginsAndGaps) {
    FakeServices fakes;
    qint16 imageLayout = 1;
    Form1 form(fakes.services(), imageLayout);
    form.Form_Load();
    // It can be made larger (and maximized), never smaller than designed.
    EXPECT_EQ(form.minimumSize(), QSize(536, 438));
    EXPECT_GT(form.maximumSize().width(), 536);

    // 301 is odd, so the split between the two side-by-side buttons cannot be even, and 120 splits
    // evenly into two 60s for the stacked buttons.
    const int dx = 301, dy = 120;
    form.show();
    form.resize(536 + dx, 438 + dy);
    // Adds offsets to position and size, so moved(r, dx, 0, 0, 60) is r shifted right by dx and
    // made 60 pixels taller.
    const auto moved = [](QRect r, int x, int y, int w, int h) {
        return QRect(r.x() + x, r.y() + y, r.width() + w, r.height() + h);
    };
    // Growth rules traced from the table: ListView1 takes all of dx and dy; PushButton3 and
    // PushButton6 move right by dx and share dy as 60 each, the second also moving down by 60;
    // PushButton1 widens by 150 and PushButton5 moves 150 and widens by 151, 301 in total;
    // controls below move down by dy and widen by dx; inside the frames only widths and
    // PushButton4's x change.
    const struct {
        const char* name;
        QWidget* control;
        QRect place;
    } controls[] = {
        {"ListView1", form.ListView1, moved(twips(120, 120, 6840, 2535), 0, 0, dx, dy)},
        {"PushButton3", form.PushButton3, moved(twips(7065, 120, 855, 1200), dx, 0, 0, 60)},
        {"PushButton6", form.PushButton6, moved(twips(7065, 1440, 855, 1200), dx, 60, 0, 60)},
        {"PushButton1", form.PushButton1, moved(twips(120, 2745, 3840, 405), 0, dy, 150, 0)},
        {"PushButton5", form.PushButton5, moved(twips(4080, 2745, 3840, 405), 150, dy, 151, 0)},
        {"Frame2", form.Frame2, moved(twips(120, 3705, 7800, 810), 0, dy, dx, 0)},
        {"Combo1", form.Combo1, moved(twips(240, 300, 7275, 345), 0, 0, dx, 0)},
        {"Text3", form.Text3, moved(twips(240, 300, 6750, 345), 0, 0, dx, 0)},
        {"PushButton4", form.PushButton4, moved(twips(7080, 300, 495, 345), dx, 0, 0, 0)},
        {"PushButton2", form.PushButton2, moved(twips(120, 5520, 7800, 405), 0, dy, dx, 0)},
        {"ProgressBar1", form.ProgressBar1, moved(twips(120, 6040, 7800, 405), 0, dy, dx, 0)},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->geometry(), c.place);
    }
    // The path column takes the list's new room, and gives it back.
    const int column = qRound(6500 / 15.0);
    EXPECT_EQ(form.ListView1->columnWidth(0), column + dx);
    // Back to the designed size, back to the designed places.
    form.resize(536, 438);
    EXPECT_EQ(form.ListView1->columnWidth(0), column);
    EXPECT_EQ(form.ListView1->geometry(), twips(120, 120, 6840, 2535));
    EXPECT_EQ(form.PushButton4->geometry(), twips(7080, 300, 495, 345));
}

TEST(MainWindowGeometry, TheOutputFolderBoxTakesNoTypingAndLooksSo) {
    FakeServices fakes;
    qint16 imageLayout = 1;
    Form1 form(fakes.services(), imageLayout);
    form.Form_Load();
    EXPECT_TRUE(form.Text3->isReadOnly());
    // Text3's base colour differs from the list's and equals the button colour, so the read-only
    // box looks unlike an editable one.
    EXPECT_NE(form.Text3->palette().color(QPalette::Base),
              form.ListView1->palette().color(QPalette::Base));
    EXPECT_EQ(form.Text3->palette().color(QPalette::Base),
              form.Text3->palette().color(QPalette::Button));
    EXPECT_FALSE(form.Text3->toolTip().isEmpty());
}

TEST(MainWindowGeometry, AListEntryShowsItsWholePathInItsTooltip) {
    FakeServices fakes;
    qint16 imageLayout = 1;
    Form1 form(fakes.services(), imageLayout);
    form.Form_Load();
    // A 61-character path: 11 + 40 + 10.
    const QString longPath = QStringLiteral("/home/user/") + QString(40, QLatin1Char('x')) +
                             QStringLiteral("/deck.pptx");
    form.addFile(QStringLiteral("/a.pptx"));
    form.addFile(longPath);
    // The list starts empty after Form_Load here, so the second addFile lands at index 1.
    EXPECT_EQ(form.ListView1->topLevelItem(1)->toolTip(0), longPath);
    // Entries moved keep their own tooltips.
    form.ListView1->setTextAt(1, longPath);
    form.ListView1->setTextAt(2, QStringLiteral("/a.pptx"));
    EXPECT_EQ(form.ListView1->topLevelItem(0)->toolTip(0), longPath);
    EXPECT_EQ(form.ListView1->topLevelItem(1)->toolTip(0), QStringLiteral("/a.pptx"));
}
