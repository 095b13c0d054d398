#pragma once

#include <QRect>

namespace slidevane {

// Window geometry is given in twips at the screen's 96 dots per inch, so one
// pixel is 15 twips.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kScreenDpi = 96;

// Twips to whole pixels, rounded to the nearest pixel. A box sized 1620 pixels plus 50 twips
// (24,350 twips, 1623.33 pixels) is 1623 pixels high.
int TwipsToPixels(qint64 twips);
qint64 PixelsToTwips(int pixels);
// A window geometry given in twips, in whole pixels.
QRect TwipsRect(int left, int top, int width, int height);

// Pixels to HIMETRIC (hundredths of a millimetre) and back, each rounded to the nearest whole
// unit with halves to the even neighbour; both at kScreenDpi.
qint32 PixelsToHimetric(int pixels);
int HimetricToPixels(qint32 himetric);

}  // namespace slidevane
