/*
 * Checks the pixel conversions to and from twips and himetric, rounded to the nearest whole pixel,
 * and that himetric gives back every pixel count up to 70000.
 */
#include "common/units.h"

#include <gtest/gtest.h>

namespace slidevane {
namespace {

TEST(Units, TwipsBecomeWholePixelsRoundedToNearest) {
    const struct {
        qint64 twips;
        int pixels;
    } cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {50, 3}, {1620 * 15 + 50, 1623}, {-15, -1}};
    for (const auto& c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(PixelsToTwips(960), 14400);
}

TEST(Units, HimetricRoundTripGivesThePixelSizeBack) {
    EXPECT_EQ(PixelsToHimetric(960), 25400);  // 10 inches
    EXPECT_EQ(HimetricToPixels(25400), 960);
    EXPECT_EQ(HimetricToPixels(13), 0);  // 0.49 pixel
    EXPECT_EQ(HimetricToPixels(14), 1);  // 0.53 pixel
    for (int pixels = 0; pixels <= 70000; ++pixels)
        ASSERT_EQ(HimetricToPixels(PixelsToHimetric(pixels)), pixels) << pixels;
}

}  // namespace
}  // namespace slidevane
