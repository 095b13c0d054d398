#include "export/picture_box.h"
#include "common/failure.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace slidevane {
namespace {

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Whether every pixel of the rectangle has the colour.
bool allOf(const QImage& image, const QRect& rect, QColor colour) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != colour.rgb()) return false;
    return true;
}

TEST(PictureBox, BackgroundDefaultsToTheSystemWindowColour) {
    PictureBox box;
    EXPECT_EQ(box.backgroundColour(), QGuiApplication::palette().color(QPalette::Base));
}

TEST(PictureBox, AutoSizeTakesThePictureSizeAndImageIsThePicture) {
    PictureBox creator;
    creator.setAutoSize(true);
    QImage picture = filled(30, 20, Qt::blue);
    picture.setPixel(29, 19, qRgb(1, 2, 3));
    creator.setPicture(picture);
    EXPECT_EQ(creator.size(), QSize(30, 20));
    EXPECT_EQ(creator.image(), picture);
    creator.setPicture(filled(7, 9, Qt::red));
    EXPECT_EQ(creator.size(), QSize(7, 9));
    EXPECT_EQ(creator.image(), filled(7, 9, Qt::red));
}

TEST(PictureBox, CanvasKeepsPaintingClearsAndGrowsWithBackground) {
    PictureBox canvas;
    canvas.setBackgroundColour(Qt::white);
    canvas.setScaleMode(PictureBox::ScaleMode::Pixels);
    canvas.setAutoRedraw(true);
    canvas.resizeInTwips(PixelsToTwips(10), PixelsToTwips(5) + 50);
    EXPECT_EQ(canvas.image().size(), QSize(10, 8));
    canvas.clear();
    EXPECT_TRUE(allOf(canvas.image(), QRect(0, 0, 10, 8), Qt::white));

    canvas.paintPicture(filled(4, 3, Qt::blue), 2, 1, 4, 3);
    const QImage painted = canvas.image();
    EXPECT_TRUE(allOf(painted, QRect(2, 1, 4, 3), Qt::blue));
    EXPECT_EQ(painted.pixel(1, 1), QColor(Qt::white).rgb());
    EXPECT_EQ(painted.pixel(6, 3), QColor(Qt::white).rgb());

    // Growing keeps the drawing; the new area is background.
    canvas.resizeInPixels(20, 12);
    EXPECT_EQ(canvas.pos(), QPoint(0, 0));
    const QImage grown = canvas.image();
    ASSERT_EQ(grown.size(), QSize(20, 12));
    EXPECT_TRUE(allOf(grown, QRect(2, 1, 4, 3), Qt::blue));
    EXPECT_TRUE(allOf(grown, QRect(10, 0, 10, 12), Qt::white));
    EXPECT_TRUE(allOf(grown, QRect(0, 8, 20, 4), Qt::white));

    // A picture is scaled to the size asked for.
    canvas.paintPicture(filled(2, 2, Qt::green), 10, 0, 6, 4);
    EXPECT_TRUE(allOf(canvas.image(), QRect(10, 0, 6, 4), Qt::green));

    canvas.clear();
    EXPECT_TRUE(allOf(canvas.image(), QRect(0, 0, 20, 12), Qt::white));
}

TEST(PictureBox, TwipScaleModeConvertsPositions) {
    PictureBox canvas;
    canvas.setBackgroundColour(Qt::white);
    canvas.setAutoRedraw(true);
    canvas.resizeInPixels(10, 10);
    canvas.paintPicture(filled(2, 2, Qt::blue), 4 * 15, 3 * 15, 2 * 15, 2 * 15);
    EXPECT_TRUE(allOf(canvas.image(), QRect(4, 3, 2, 2), Qt::blue));
    EXPECT_EQ(canvas.image().pixel(3, 3), QColor(Qt::white).rgb());
}

TEST(PictureBox, WithoutAutoRedrawNothingPaintedIsKept) {
    PictureBox canvas;
    canvas.setBackgroundColour(Qt::white);
    canvas.setScaleMode(PictureBox::ScaleMode::Pixels);
    canvas.setAutoRedraw(true);
    canvas.resizeInPixels(8, 8);
    canvas.paintPicture(filled(8, 8, Qt::blue), 0, 0, 8, 8);
    canvas.setAutoRedraw(false);
    EXPECT_EQ(canvas.size(), QSize(8, 8));  // the size stays
    EXPECT_TRUE(allOf(canvas.image(), QRect(0, 0, 8, 8), Qt::white));
    canvas.paintPicture(filled(8, 8, Qt::blue), 0, 0, 8, 8);
    EXPECT_TRUE(allOf(canvas.image(), QRect(0, 0, 8, 8), Qt::white));
}

TEST(PictureBox, InvalidArgumentsFailWithTheirNumbers) {
    PictureBox canvas;
    canvas.setAutoRedraw(true);
    canvas.resizeInPixels(4, 4);
    try {
        canvas.paintPicture(QImage(), 0, 0, 1, 1);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), fail::ObjectNotSet);
    }
    try {
        canvas.resizeInPixels(-1, 4);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), fail::InvalidPropertyValue);
    }
    EXPECT_EQ(canvas.image().size(), QSize(4, 4));
}

}  // namespace
}  // namespace slidevane
