/*
 * Checks PictureBox on its own: the background colour it starts with, auto-size taking a picture's
 * size and pixels, sizing in twips rounded to whole pixels of background, and a negative size
 * failing while the old size stays. Two helpers build the images it compares: filled makes a plain
 * picture and allOf checks a rectangle pixel by pixel.
 */
#include "export/picture_box.h"
#include "common/failure.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace slidevane {
namespace {

// RGB32 so that pixel() gives plain rgb values, which compare directly with QColor::rgb() in
// allOf.
QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Whether every pixel of the rectangle has the colour.
bool allOf(const QImage& image, const QRect& rect, QColor colour) {
    // Bottom and right are inclusive here, because QRect's bottom() is top() + height() - 1.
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
    // A different corner pixel makes the comparison fail if the image were cropped, shifted or
    // refilled instead of kept as given.
    picture.setPixel(29, 19, qRgb(1, 2, 3));
    creator.setPicture(picture);
    EXPECT_EQ(creator.size(), QSize(30, 20));
    EXPECT_EQ(creator.image(), picture);
    // A second, smaller picture shows that auto-size shrinks as well as grows.
    creator.setPicture(filled(7, 9, Qt::red));
    EXPECT_EQ(creator.size(), QSize(7, 9));
    EXPECT_EQ(creator.image(), filled(7, 9, Qt::red));
}

TEST(PictureBox, ACanvasResizedInTwipsIsItsBackgroundInWholePixels) {
    PictureBox canvas;
    // The 50 extra twips turn into three more rows, giving 8, and all of the new rows are
    // background.
    canvas.resizeInTwips(PixelsToTwips(10), PixelsToTwips(5) + 50);
    EXPECT_EQ(canvas.image().size(), QSize(10, 8));
    EXPECT_TRUE(allOf(canvas.image(), QRect(0, 0, 10, 8), canvas.backgroundColour()));
    // Sizing again in pixels keeps the canvas at the origin and fills the whole new area with
    // background.
    canvas.resizeInPixels(20, 12);
    EXPECT_EQ(canvas.pos(), QPoint(0, 0));
    EXPECT_TRUE(allOf(canvas.image(), QRect(0, 0, 20, 12), canvas.backgroundColour()));
}

TEST(PictureBox, ANegativeSizeFailsWithItsNumberAndKeepsTheSize) {
    PictureBox canvas;
    canvas.resizeInPixels(4, 4);
    try {
        // A negative width must throw a Failure numbered InvalidPropertyValue before anything
        // changes, so the 4 by 4 image stays.
        canvas.resizeInPixels(-1, 4);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), fail::InvalidPropertyValue);
    }
    EXPECT_EQ(canvas.image().size(), QSize(4, 4));
}

}  // namespace
}  // namespace slidevane
