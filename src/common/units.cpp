#include "common/units.h"

#include <cmath>

namespace slidevane {

namespace {

constexpr qint64 kHimetricPerInch = 2540;

// n / d rounded to the nearest integer, halves to the even neighbour; d > 0.
qint64 divideRoundingHalfToEven(qint64 n, qint64 d) {
    const bool negative = n < 0;
    const qint64 a = negative ? -n : n;
    qint64 q = a / d;
    const qint64 twiceRemainder = 2 * (a % d);
    if (twiceRemainder > d || (twiceRemainder == d && q % 2 != 0)) ++q;
    return negative ? -q : q;
}

}  // namespace

int TwipsToPixels(qint64 twips) {
    // A whole number of twips is never exactly half-way between two pixels.
    return static_cast<int>(std::llround(static_cast<double>(twips) / kTwipsPerPixel));
}

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

qint64 PixelsToTwips(int pixels) {
    return static_cast<qint64>(pixels) * kTwipsPerPixel;
}

qint32 PixelsToHimetric(int pixels) {
    return static_cast<qint32>(
        divideRoundingHalfToEven(static_cast<qint64>(pixels) * kHimetricPerInch, kScreenDpi));
}

int HimetricToPixels(qint32 himetric) {
    return static_cast<int>(
        divideRoundingHalfToEven(static_cast<qint64>(himetric) * kScreenDpi, kHimetricPerInch));
}

}  // namespace slidevane
