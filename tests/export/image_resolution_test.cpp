// The image resolution setting: what the store's text means.
#include "export/image_resolution.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

TEST(ImageResolution, StoredTextsAndTheResolutionTheyGive) {
    const struct {
        const char* stored;  // nullptr: no value stored
        int expected;
    } cases[] = {
        {nullptr, 96}, {"96", 96},     {"150", 150},  {"300", 300},        {"72", 72},
        {"600", 600},  {" 200 ", 200}, {"71", 96},    {"601", 96},         {"0", 96},
        {"-150", 96},  {"+150", 96},   {"150.0", 96}, {"150dpi", 96},      {"abc", 96},
        {"", 96},      {"1e2", 96},    {"0x96", 96},  {"99999999999", 96},
    };
    // Only plain decimal digits, with or without surrounding spaces, from 72 to 600 are taken. 71
    // and 601, signs, fractions, suffixes, exponents, hex and numbers too big for an int all give
    // 96, as does no stored value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        MemorySettings settings;
        if (c.stored) settings.values[kResolutionSetting] = QString::fromLatin1(c.stored);
        EXPECT_EQ(ReadResolution(settings), c.expected);
        EXPECT_TRUE(settings.writes.isEmpty());  // reading never stores anything
    }
}
