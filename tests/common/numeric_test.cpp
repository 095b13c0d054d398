/*
 * Checks which strings IsNumeric accepts as numbers and how ToInt16 converts them. Halves round to
 * the even neighbour, exponents and surrounding blanks are accepted, and a Failure is thrown:
 * Overflow when the rounded value leaves the 16-bit range, TypeMismatch when the text is not a
 * number.
 */
#include "common/numeric.h"
#include "common/failure.h"

#include <gtest/gtest.h>

using namespace slidevane;

// Accepted: optional blanks around an optional sign, at least one digit with at most one point,
// and an optional exponent that has digits. Hex, commas, inner blanks, doubled signs and digits
// outside 0–9 are refused.
TEST(IsNumeric, AcceptsOnlyTheNumberForm) {
    const struct {
        const char* text;
        bool numeric;
    } cases[] = {
        {"2", true},    {" 2 ", true},    {"-3", true},    {"+3", true},     {"2.5", true},
        {".5", true},   {"5.", true},     {"1e3", true},   {"1.5E-2", true}, {"\t7\t", true},
        {"", false},    {" ", false},     {".", false},    {"-", false},     {"1e", false},
        {"e3", false},  {"1,5", false},   {"0x10", false}, {"2 3", false},   {"abc", false},
        {"--1", false}, {"1.2.3", false}, {"١٢", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(QString::fromUtf8(c.text)), c.numeric) << c.text;
}

TEST(ToInt16, RoundsHalvesToEvenAndReportsOverflow) {
    const struct {
        const char* text;
        int expected;  // or the failure number when negative below -40000
    } cases[] = {
        {"2.5", 2},         {"3.5", 4},         {"-2.5", -2},   {"0.5", 0},
        {"1.5", 2},         {"2.4", 2},         {"2.6", 3},     {"32767", 32767},
        {"-32768", -32768}, {"32767.4", 32767}, {" 1e2 ", 100},
    };
    for (const auto& c : cases) EXPECT_EQ(ToInt16(QString::fromUtf8(c.text)), c.expected) << c.text;

    // Rounding comes before the range check: 32767.5 rounds to the even 32768, one past the top,
    // and -32768.6 rounds to -32769. 1e400 is beyond even a double's range.
    for (const char* text : {"40000", "32767.5", "-32768.6", "1e300", "1e400"}) {
        try {
            ToInt16(QString::fromUtf8(text));
            ADD_FAILURE() << text << " converted";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), fail::Overflow) << text;
            EXPECT_EQ(f.description(), QStringLiteral("Overflow"));
        }
    }
    // Text that is no number fails with a different number than text that is too large.
    try {
        ToInt16(QStringLiteral("abc"));
        ADD_FAILURE() << "abc converted";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), fail::TypeMismatch);
    }
}
