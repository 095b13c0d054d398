/*
 * Runs the path helpers and LocalFileSystem against real entries in a temporary folder.
 * FolderExists gives true for a folder, false for a file and no answer when nothing is there;
 * PathExists accepts both files and folders. attributes returns one word per entry, differing for
 * hidden names, folders and links, and throws Failure with separate numbers for a missing file and
 * a missing parent folder. DeleteFileQuietly removes even a read-only file, stays silent on
 * missing and empty paths and on folders, and yields to the event loop once per call.
 */
#include "platform/file_helpers.h"
#include "common/failure.h"
#include "platform/file_system.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace slidevane;

namespace {
// ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on even if
// the file could not be made.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}
}  // namespace

TEST(Paths, FolderExistsAndPathExists) {
    QTemporaryDir dir;
    LocalFileSystem fs;
    const QString file = dir.filePath("deck.pptx");
    touch(file);
    EXPECT_EQ(FolderExists(fs, dir.path()), std::optional<bool>(true));
    // A trailing separator still names the same folder.
    EXPECT_EQ(FolderExists(fs, dir.path() + "/"), std::optional<bool>(true));
    EXPECT_EQ(FolderExists(fs, file), std::optional<bool>(false));
    EXPECT_EQ(FolderExists(fs, dir.filePath("missing")), std::nullopt);
    // An empty path gets no answer at all, the same as a missing one, rather than false.
    EXPECT_EQ(FolderExists(fs, QString()), std::nullopt);
    EXPECT_TRUE(PathExists(fs, file));
    EXPECT_TRUE(PathExists(fs, dir.path()));
    EXPECT_FALSE(PathExists(fs, dir.filePath("missing")));
    EXPECT_FALSE(PathExists(fs, QString()));
}

TEST(FileSystem, AttributeWord) {
    QTemporaryDir dir;
    LocalFileSystem fs;
    touch(dir.filePath("deck.pptx"));
    touch(dir.filePath(".hidden"));
    QDir(dir.path()).mkdir("folder");
    QDir(dir.path()).mkdir(".dotfolder");
    // One link points to a dot-named folder and one to a plain file, so the link's word is checked
    // against both kinds of target.
    QFile::link(dir.filePath(".dotfolder"), dir.filePath(".dotlink"));
    QFile::link(dir.filePath("deck.pptx"), dir.filePath("filelink"));
    const struct {
        const char* name;
        int attributes;
    } cases[] = {
        {"deck.pptx", 32},  {".hidden", 34},    {"folder", 16},
        {".dotfolder", 22}, {".dotlink", 1046}, {"filelink", 1056},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs.attributes(dir.filePath(c.name)), c.attributes) << c.name;

    // Returns the number of the thrown Failure, or 0 when attributes succeeds, so a path that
    // wrongly resolves shows as 0 in the mismatch.
    const auto failure = [&](const QString& path) {
        try {
            fs.attributes(path);
        } catch (const Failure& f) {
            return f.number();
        }
        return 0;
    };
    EXPECT_EQ(failure(dir.filePath("missing")), fail::FileNotFound);
    EXPECT_EQ(failure(dir.filePath("nowhere/missing")), fail::PathNotFound);
}

TEST(Paths, DeleteFileQuietly) {
    QTemporaryDir dir;
    LocalFileSystem fs;
    slidevane::testing::FakeEventLoop events;
    const QString file = dir.filePath("x_Slide1.bmp");
    touch(file);
    QFile::setPermissions(file, QFile::ReadOwner);  // read-only files go too
    DeleteFileQuietly(fs, events, file);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(events.yields, 1);

    // Nothing visible happens for a missing file, and nothing escapes.
    DeleteFileQuietly(fs, events, dir.filePath("missing.bmp"));
    DeleteFileQuietly(fs, events, QString());
    // A folder is not a file: it stays.
    DeleteFileQuietly(fs, events, dir.path());
    EXPECT_TRUE(QDir(dir.path()).exists());
    // Four calls so far and four yields: a call yields even when it had nothing to delete.
    EXPECT_EQ(events.yields, 4);
}

TEST(Paths, DesktopFolderPathEndsWithOneSeparator) {
    const QString desktop = DesktopFolderPath();
    EXPECT_TRUE(desktop.endsWith('/'));
    EXPECT_FALSE(desktop.endsWith("//"));
}
