#include "common/paths.h"

#include <gtest/gtest.h>

using namespace slidevane;

TEST(Paths, FileNameFromPath) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/a/b.pptx", "b.pptx"},
        {"b.pptx", "b.pptx"},
        {"/a/b/", ""},
        {"", ""},
        {"/Ελληνικά/中文 #%.pptx", "中文 #%.pptx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(Paths, NormalizePath) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"data//Data//x.pptx", "data/Data/x.pptx"},
        {"data///x", "data//x"},  // replaced text is not scanned again
        {"///server/share", "/server/share"},
        {"/folder", "/folder"},
        {"//folder//x", "/folder/x"},
        {"plain", "plain"},
        {"", ""},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Paths, WithoutTrailingSeparators) {
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {{"", ""},       {"/", "/"},       {"///", "/"}, {"/a/", "/a"},
                 {"/a//", "/a"}, {"/a/b", "/a/b"}, {"a/", "a"},  {"a", "a"}};
    for (const auto& c : cases)
        EXPECT_EQ(WithoutTrailingSeparators(QString::fromUtf8(c.folder)),
                  QString::fromUtf8(c.expected))
            << c.folder;
}

// The output folder however it was written: images named folder + name land inside it.
TEST(Paths, FolderPrefixEndsInOneSeparatorWhateverTheFolderTextHolds) {
    const struct {
        const char* folder;
        const char* prefix;
    } cases[] = {
        {"/home/me/out", "/home/me/out/"},
        {"/home/me/out/", "/home/me/out/"},
        {"/home/me/out///", "/home/me/out/"},
        {"/home//me/out", "/home/me/out/"},
        {"//home/me/out", "/home/me/out/"},
        {"/home/me/out/.", "/home/me/out/"},
        {"/home/./me/./out/./", "/home/me/out/"},
        {"/home/me/x/../out", "/home/me/x/../out/"},  // the system resolves "..", links too
        {"/home/me/out/..", "/home/me/out/../"},
        {"/", "/"},
        {"//", "/"},
        {"/.", "/"},
        {"out", "out/"},
        {"./out", "out/"},
        {".", "./"},  // the working folder, never the root
        {"", ""},
        {"/My Slides  2024 /", "/My Slides  2024 /"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderPrefix(QString::fromUtf8(c.folder)), QString::fromUtf8(c.prefix))
            << c.folder;
    // Bytes that are not text stay the bytes they are.
    const QString odd = PathFromBytes("/a/\xff\xfe");
    EXPECT_EQ(PathBytes(FolderPrefix(odd)), QByteArray("/a/\xff\xfe/"));
}

TEST(Paths, BytesSurviveTheRoundTripThroughText) {
    const QByteArray cases[] = {
        "plain/talk.pptx",
        "caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.pptx",  // valid UTF-8 stays text
        "latin1-caf\xe9.pptx",                        // a lone byte of another encoding
        "\xff\xfe",
        "overlong-\xc0\xaf",
        "surrogate-\xed\xa0\x80",
        "cut-\xe6\x97",            // a sequence cut short at the end
        "emoji-\xf0\x9f\x98\x80",  // four bytes
        // Four bytes whose character's second half looks like a byte that is not text; then
        // such a byte right after it.
        "chart-\xf0\x9f\x93\x8a",
        "chart-\xf0\x9f\x93\x8a\xff",
        "above-\xf4\x90\x80\x80",  // beyond U+10FFFF
        "",
    };
    for (const QByteArray& bytes : cases) {
        const QString text = PathFromBytes(bytes);
        EXPECT_EQ(PathBytes(text), bytes) << bytes.toHex().constData();
    }
    EXPECT_EQ(PathFromBytes("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(DisplayPath(PathFromBytes("caf\xe9.pptx")),
              QString::fromUtf8("caf\xef\xbf\xbd.pptx"));
    EXPECT_EQ(DisplayPath(PathFromBytes("\xf0\x9f\x93\x8a.pptx")),
              QString::fromUtf8("\xf0\x9f\x93\x8a.pptx"));
}
