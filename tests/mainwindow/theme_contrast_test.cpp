// Every caption of the main window stays legible in a dark and a light palette: measured on the
// window's picture, text against the region around it.
#include "mainwindow/form1.h"
#include "platform/progress_bar.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyleOptionGroupBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// sRGB channels are linearised, a straight line up to 0.04045 and a 2.4 power above, then weighted
// as in WCAG's relative luminance: white gives 1, black 0.
double relativeLuminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

// The order of the arguments doesn't matter; the result runs from 1 for equal colours to 21 for
// black on white, (1+0.05)/(0+0.05).
double contrastRatio(QRgb a, QRgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The region's background is its most common colour; its text, the pixel farthest from that in
// contrast (the core of a glyph, not its smoothed edge). White on white measures 1.
double captionContrast(const QImage& picture, const QRect& region) {
    // QRect's right() and bottom() are the last column and row inside, hence <= in both loops.
    QHash<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) ++counts[picture.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    // Starting at 1, the background against itself, a region of one colour measures 1 and fails.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrastRatio(background, it.key()));
    return best;
}

// Colours set without a group apply to all groups; the three disabled text roles are then set
// again to mid grey.
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2d, 0x2d, 0x2d), base(0x1e, 0x1e, 0x1e), text(0xee, 0xee, 0xee);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return p;
}

QRect inWindow(const QWidget& window, const QWidget& control, const QRect& rect) {
    // Only the top-left corner is mapped; the size is kept, as mapping between widgets moves but
    // does not scale.
    return QRect(control.mapTo(&window, rect.topLeft()), rect.size());
}

// The style is asked for the label rectangle with the frame's own title and alignment, so the
// region follows whatever style is in use.
QRect groupBoxTitle(const QWidget& window, QGroupBox& frame) {
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    option.textAlignment = frame.alignment();
    const QRect label = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, &frame);
    return inWindow(window, frame, label);
}

// A control's caption lies well inside its border.
QRect inside(const QWidget& window, const QWidget& control) {
    // 4 pixels come off each side: a 100 x 30 button gives a 92 x 22 region.
    return inWindow(window, control, control.rect().adjusted(4, 4, -4, -4));
}

// A true parameter installs the dark palette; false keeps whatever palette the application had.
// Either way the constructor saves the palette and the destructor restores it, so later tests are
// unaffected.
class ThemeContrast : public WindowFixture, public ::testing::WithParamInterface<bool> {
  protected:
    ThemeContrast() : before_(QApplication::palette()) {
        if (GetParam()) QApplication::setPalette(darkPalette());
    }
    ~ThemeContrast() override { QApplication::setPalette(before_); }

  private:
    QPalette before_;
};

constexpr double kLegible = 4.5;  // WCAG's minimum for body text

}  // namespace

TEST_P(ThemeContrast, EveryCaptionIsLegible) {
    Form1& window = load();
    window.ProgressBar1->setText(QStringLiteral("Saving 1 of 3"));
    // A fixed path and progress text make the captions the same on every machine.
    window.Text3->setText(QStringLiteral("/home/you/Pictures/"));  // not the test's own folder
    window.show();
    // RGB32 makes every pixel opaque, so identical colours count as one key in captionContrast.
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = picture.devicePixelRatio();
    // The regions are in logical pixels; at any other ratio they would not line up with the
    // picture's pixels.
    ASSERT_EQ(scale, 1.0);

    const struct {
        const char* name;
        QRect region;
    } captions[] = {
        {"Save Options", groupBoxTitle(window, *window.Frame2)},
        {"Save To Folder", groupBoxTitle(window, *window.Frame1)},
        {"Move Up", inside(window, *window.PushButton3)},
        {"Move Down", inside(window, *window.PushButton6)},
        {"Add PowerPoint Files", inside(window, *window.PushButton1)},
        {"Add All Files In Folder", inside(window, *window.PushButton5)},
        {"Clear List", inside(window, *window.PushButton7)},
        {"Load Sample/Example Files", inside(window, *window.PushButton8)},
        {"...", inside(window, *window.PushButton4)},
        {"Start Saving", inside(window, *window.PushButton2)},
        {"progress text", inside(window, *window.ProgressBar1)},
    };
    for (const auto& c : captions) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(picture.rect().contains(c.region)) << c.region.x() << "," << c.region.y();
        // More than 20 pixels, so a collapsed rectangle can't pass with only its background.
        ASSERT_GT(c.region.width() * c.region.height(), 20);
        EXPECT_GE(captionContrast(picture, c.region), kLegible);
    }

    // The picture for the documentation, when asked for.
    const QByteArray target = qgetenv("SLIDEVANE_THEME_PICTURE_DIR");
    // Saved only when the variable names a folder; the palette picks the file name.
    if (!target.isEmpty()) {
        const QString name =
            GetParam() ? QStringLiteral("/window-dark.png") : QStringLiteral("/window-light.png");
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(target) + name));
    }
}

// Names the instances Dark and Light instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Palettes, ThemeContrast, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Dark" : "Light";
                         });
