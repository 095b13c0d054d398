// The sample-list scrambler: its arithmetic on Windows-1252 codes and its round trip.
#include "common/failure.h"
#include "mainwindow/sample_files.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Windows-1252 text from codes.
QString fromCodes(std::initializer_list<int> codes) {
    // Only codes 0x80 to 0x9F are looked up, the one range where Windows-1252 differs from
    // Latin-1; every other code is already its own UTF-16 unit, so one 32-entry table gives the
    // whole mapping.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    for (const int code : codes)
        text += QChar(code >= 0x80 && code < 0xA0 ? high[code - 0x80] : char16_t(code));
    return text;
}

}  // namespace

// Worked by hand with the key "tidewick" = 116 105 100 101 119 105 99 107.
TEST(Scrambler, KnownPairs) {
    // The loop below checks each case both ways, so every plain/scrambled pair also fixes what
    // unscrambling must give.
    const struct {
        const char* name;
        QString plain;
        QString scrambled;
    } cases[] = {
        // 47+116=163, 83+105=188, 97+100=197, 109+101=210, 112+119=231, 108+105=213,
        // 101+99=200, 115+107=222, then the key starts again: 47+116=163.
        {"path", QStringLiteral("/Samples/"),
         fromCodes({163, 188, 197, 210, 231, 213, 200, 222, 163})},
        // 255+116=371, past 255: 371-255=116.
        {"wraps", fromCodes({255}), fromCodes({116})},
        // 140+116=256 is already past: 1.
        {"sum of 256", fromCodes({140}), fromCodes({1})},
        // 12+116=128, shown as the euro sign; 24+105=129, a code Windows-1252 leaves undefined.
        {"into 128 to 159", fromCodes({12, 24}), fromCodes({128, 129})},
        // The euro sign is code 128: 128+116=244.
        {"euro sign", QStringLiteral("€"), fromCodes({244})},
        // "|" 124+116=240; "F" 70+105=175.
        {"separator", QStringLiteral("|F"), fromCodes({240, 175})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh event loop per case keeps one case's yields apart from the next.
        FakeEventLoop events;
        EXPECT_EQ(ScrambleText(c.plain, kSnapshotKey, events), c.scrambled);
        EXPECT_EQ(UnscrambleText(c.scrambled, kSnapshotKey, events), c.plain);
    }
}

// Unscrambling accepts any text, so a stored value that was never scrambled still decodes to
// something without raising a failure, as the worked values show.
TEST(Scrambler, UnscramblingWhatWasNeverScrambled) {
    FakeEventLoop events;
    // "t" 116-116=0, not above 0: 255. "False": 70-116=-46 -> 209, 97-105=-8 -> 247,
    // 108-100=8, 115-101=14, 101-119=-18 -> 237.
    EXPECT_EQ(UnscrambleText(QStringLiteral("t"), kSnapshotKey, events), fromCodes({255}));
    EXPECT_EQ(UnscrambleText(QStringLiteral("False"), kSnapshotKey, events),
              fromCodes({209, 247, 8, 14, 237}));
}

// Code 0 is left out because the arithmetic wraps at 255, not 256: 0+116=116 and
// 255+116=371-255=116, so 0 and 255 would scramble alike and only one could come back.
TEST(Scrambler, RoundTripOverEveryCodeFromOneTo255) {
    FakeEventLoop events;
    QString all;
    // fromCodes turns 128 to 159 into their Windows-1252 characters, so the text holds each code
    // exactly once, 255 characters in all.
    for (int code = 1; code <= 255; ++code) all += fromCodes({code});
    // Every starting position of the key.
    for (int shift = 0; shift < kSnapshotKey.size(); ++shift) {
        // Rotating the text by 0 to 7 places changes which key letter meets each code.
        const QString text = all.mid(shift) + all.left(shift);
        const QString scrambled = ScrambleText(text, kSnapshotKey, events);
        // The size is asserted first to stop this shift if a character was split or dropped, since
        // the comparisons after it would then tell nothing useful.
        ASSERT_EQ(scrambled.size(), text.size());
        // No key code is 0 or 255, so every character changes; equal texts would mean nothing was
        // scrambled.
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(UnscrambleText(scrambled, kSnapshotKey, events), text);
    }
}

// None of these paths contains a '?', so one in the result can only come from a character lost on
// the way through the code page.
TEST(Scrambler, RoundTripOverPathsOutsideWindows1252) {
    const QString paths[] = {
        QStringLiteral("/home/ανδρέας/Παρουσιάσεις/Samples/Δείγμα.pptx"),
        QStringLiteral("/opt/幻灯片工具/Samples/示例 演示.pptx"),
        QStringLiteral("/srv/mixed Ωμέγα 汉字 €uro/Samples/a.pptx|/srv/x/Samples/b.pptx"),
        QStringLiteral("/home/u/\U00020000\U0001F600/Samples/c.pptx"),  // outside the basic plane
        QStringLiteral("/home/u/\u0080\u0081\u009F/Samples/d.pptx"),    // C1 controls as such
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        FakeEventLoop events;
        const QString scrambled = ScrambleText(path, kSnapshotKey, events);
        EXPECT_FALSE(scrambled.contains(QLatin1Char('?')));
        EXPECT_EQ(UnscrambleText(scrambled, kSnapshotKey, events), path);
    }
}

// The key index follows the character position: had the kept "α" not used a key letter, "B" would
// meet "i" and give 66+105=171 instead of 166.
TEST(Scrambler, OtherCharactersAreKeptAndStillTakeTheirKeyPosition) {
    FakeEventLoop events;
    // "A" 65+116=181; "α" is kept; "B" takes the third key letter: 66+100=166.
    EXPECT_EQ(ScrambleText(QStringLiteral("AαB"), kSnapshotKey, events),
              fromCodes({181}) + QStringLiteral("α") + fromCodes({166}));
}

// One loop serves both calls, so the count accumulates: eleven yields for eleven characters, then
// three more for "abc" make 14.
TEST(Scrambler, YieldsOncePerCharacter) {
    FakeEventLoop events;
    ScrambleText(QStringLiteral("abcdefghijk"), kSnapshotKey, events);
    EXPECT_EQ(events.yields, 11);
    UnscrambleText(QStringLiteral("abc"), kSnapshotKey, events);
    EXPECT_EQ(events.yields, 14);
}

// 32767 characters still round-trip; one more makes either direction raise a Failure numbered
// fail::Overflow.
TEST(Scrambler, TextsLongerThan32767CharactersOverflow) {
    FakeEventLoop events;
    const QString longest(32767, QLatin1Char('a'));
    EXPECT_EQ(UnscrambleText(ScrambleText(longest, kSnapshotKey, events), kSnapshotKey, events),
              longest);
    // Both functions share one signature, so their addresses fit one initializer list and the same
    // check runs for each.
    for (const auto& transform : {&ScrambleText, &UnscrambleText}) {
        try {
            transform(longest + QLatin1Char('a'), kSnapshotKey, events);
            // Reached only when the call returns normally; an exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no overflow";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), fail::Overflow);
        }
    }
}
