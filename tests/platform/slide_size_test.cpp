// How big a slide's picture is for a page: at a resolution, or to a width, a height or a box in
// pixels with the page's aspect.
#include "platform/slide_size.h"

#include <gtest/gtest.h>

using namespace slidevane;

namespace {

// Page sizes as the office gives them, in 1/100 mm.
constexpr QSize kFourByThree{25400, 19050};  // 10 x 7.5 inches
constexpr QSize kWide{28000, 15750};         // the office's own 16:9
constexpr QSize kWidescreen{33867, 19050};   // 13.333 x 7.5 inches, PowerPoint's 16:9
constexpr QSize kA4Portrait{21000, 29700};

}  // namespace

TEST(SlideSize, PixelsForAPage) {
    const struct {
        SlideSize size;
        QSize page;
        QSize pixels;
    } cases[] = {
        // At a resolution: the page's inches times the dots, as always.
        {SlideSize(), kFourByThree, {960, 720}},
        {SlideSize::AtResolution(150), kFourByThree, {1500, 1125}},
        {SlideSize::AtResolution(96), kWidescreen, {1280, 720}},
        {SlideSize::AtResolution(72), kA4Portrait, {595, 842}},
        // One side given: the other follows the page.
        {SlideSize::InPixels(320, 0), kFourByThree, {320, 240}},
        {SlideSize::InPixels(0, 240), kFourByThree, {320, 240}},
        {SlideSize::InPixels(320, 0), kWide, {320, 180}},
        {SlideSize::InPixels(0, 180), kWide, {320, 180}},
        {SlideSize::InPixels(1280, 0), kWidescreen, {1280, 720}},
        {SlideSize::InPixels(1000, 0), kWidescreen, {1000, 562}},  // 562.49
        {SlideSize::InPixels(0, 100), kA4Portrait, {71, 100}},     // 70.71
        {SlideSize::InPixels(333, 0), kFourByThree, {333, 250}},   // 249.75
        // Rounded to the nearest pixel, halves up, never below one.
        {SlideSize::InPixels(3, 0), {2000, 1000}, {3, 2}},  // 1.5
        {SlideSize::InPixels(0, 3), {1000, 2000}, {2, 3}},  // 1.5
        {SlideSize::InPixels(1, 0), {3000, 1000}, {1, 1}},  // 0.33
        {SlideSize::InPixels(0, 1), {1000, 3000}, {1, 1}},
        {SlideSize::InPixels(65500, 0), kFourByThree, {65500, 49125}},
        // A box: the largest picture of the page's aspect inside it, one side equal to the box.
        {SlideSize::InPixels(320, 320), kFourByThree, {320, 240}},
        {SlideSize::InPixels(320, 200), kFourByThree, {267, 200}},  // 266.67
        {SlideSize::InPixels(1280, 720), kWide, {1280, 720}},
        {SlideSize::InPixels(1280, 720), kFourByThree, {960, 720}},
        {SlideSize::InPixels(1280, 1280), kWide, {1280, 720}},
        {SlideSize::InPixels(100, 100), kA4Portrait, {71, 100}},
        {SlideSize::InPixels(100, 1000), kA4Portrait, {100, 141}},  // 141.43
        {SlideSize::InPixels(4, 3), kFourByThree, {4, 3}},
        {SlideSize::InPixels(1, 1), kWide, {1, 1}},  // 0.56 high
        // A page of no size (a broken deck) is drawn at one pixel, not divided by zero.
        {SlideSize::InPixels(320, 0), {0, 0}, {320, 320}},
        {SlideSize::AtResolution(96), {0, 0}, {1, 1}},
        // A page of absurd proportions gives the largest size a picture can have, not a wrap.
        {SlideSize::InPixels(65500, 0), {1, 100000000}, {65500, 2147483647}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.describe().toStdString() + " on " + std::to_string(c.page.width()) +
                     " x " + std::to_string(c.page.height()));
        EXPECT_EQ(c.size.pixelsFor(c.page.width(), c.page.height()), c.pixels);
    }
}

TEST(SlideSize, SaysWhatItIs) {
    EXPECT_EQ(SlideSize().describe(), QStringLiteral("96 dpi"));
    EXPECT_EQ(SlideSize::AtResolution(300).describe(), QStringLiteral("300 dpi"));
    EXPECT_EQ(SlideSize::InPixels(320, 0).describe(), QStringLiteral("320 pixels wide"));
    EXPECT_EQ(SlideSize::InPixels(0, 240).describe(), QStringLiteral("240 pixels high"));
    EXPECT_EQ(SlideSize::InPixels(320, 240).describe(), QStringLiteral("fit in 320 x 240 pixels"));
    EXPECT_FALSE(SlideSize::AtResolution(150).inPixels());
    EXPECT_TRUE(SlideSize::InPixels(0, 1).inPixels());
    EXPECT_FALSE(SlideSize::InPixels(0, 0).inPixels());
}
