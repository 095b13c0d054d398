#pragma once

#include <QString>

namespace slidevane {

// Whether a text reads as a number: optional blanks, an optional sign, digits with an
// optional "." and fraction (or a fraction alone), an optional exponent, optional blanks.
bool IsNumeric(const QString& text);

// The number a numeric text stands for; Failure 13 when the text is not numeric.
double NumericValue(const QString& text);

// Conversion to a 16-bit integer: the nearest value, halves to the even neighbour;
// Failure 6 outside -32768 to 32767.
qint16 ToInt16(double value);
qint16 ToInt16(const QString& text);

}  // namespace slidevane
