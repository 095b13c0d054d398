/*
 * Parses numeric text. numberPart checks the whole form by hand and returns only the number's
 * characters, and IsNumeric asks just whether that worked. NumericValue hands those characters to
 * std::from_chars. ToInt16 then rounds and range-checks the value. Problems are reported as
 * Failure 13 or 6.
 */
#include "common/numeric.h"

#include "common/failure.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace slidevane {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Checks the form and returns the number's own characters (sign, digits, point, exponent).
std::optional<QByteArray> numberPart(const QString& text) {
    // Only spaces and tabs are trimmed; any other whitespace makes the text non-numeric.
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text.at(b))) ++b;
    while (e > b && isBlank(text.at(e - 1))) --e;
    const QString core = text.mid(b, e - b);
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < core.size() && core.at(i).unicode() >= '0' && core.at(i).unicode() <= '9') ++i;
        return i - start;
    };
    if (i < core.size() && (core.at(i) == QLatin1Char('+') || core.at(i) == QLatin1Char('-'))) ++i;
    qsizetype mantissa = digits();
    if (i < core.size() && core.at(i) == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    // At least one digit is required before or after the point: ".5" and "5." pass, while "." or
    // "-" alone fail.
    if (mantissa == 0) return std::nullopt;
    if (i < core.size() && (core.at(i) == QLatin1Char('e') || core.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < core.size() && (core.at(i) == QLatin1Char('+') || core.at(i) == QLatin1Char('-')))
            ++i;
        // An exponent marker needs digits after it, so "1e" and "1e+" are rejected.
        if (digits() == 0) return std::nullopt;
    }
    if (i != core.size()) return std::nullopt;
    return core.toLatin1();
}

}  // namespace

bool IsNumeric(const QString& text) {
    return numberPart(text).has_value();
}

double NumericValue(const QString& text) {
    const auto number = numberPart(text);
    if (!number) throw Failure(fail::TypeMismatch);
    const char* first = number->constData();
    const char* last = first + number->size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // A value too large for a double, such as "1e400", counts as an overflow rather than a type
    // mismatch.
    if (error == std::errc::result_out_of_range) throw Failure(fail::Overflow);
    if (error != std::errc() || end != last) throw Failure(fail::TypeMismatch);
    return value;
}

qint16 ToInt16(double value) {
    if (!std::isfinite(value)) throw Failure(fail::Overflow);
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    // The range is checked after rounding: 32767.4 gives 32767, but 32767.5 rounds to the even
    // 32768 and fails.
    if (rounded < -32768.0 || rounded > 32767.0) throw Failure(fail::Overflow);
    return static_cast<qint16>(rounded);
}

qint16 ToInt16(const QString& text) {
    return ToInt16(NumericValue(text));
}

}  // namespace slidevane
