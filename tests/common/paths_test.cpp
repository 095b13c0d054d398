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
