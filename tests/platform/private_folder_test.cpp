// The program's private folders: made for its user alone, gone with their content (and never
// through a link) when they go, and removed at a later start only when the run that made them
// has ended.
#include "platform/private_folder.h"
#include "common/paths.h"
#include "support/hold_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;
using slidevane::testing::HoldLock;

namespace {

// Writes content to path and is true only if the file opened and every byte was written. The
// default "x" gives a non-empty file, and callers pass "" for lock files that only need to exist.
bool writeFile(const QString& path, const QByteArray& content = "x") {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file and a folder outside the private folder are linked to from inside it. Once the
// PrivateFolder is gone its folder must be gone too, while both link targets stay, so removal must
// not follow links.
TEST(PrivateFolder, IsItsUsersAloneAndGoesWithItsContentButNotWhatItsLinksLeadTo) {
    QTemporaryDir root;
    QTemporaryDir outside;
    ASSERT_TRUE(writeFile(outside.filePath(QStringLiteral("kept.txt"))));
    ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("folder")));
    ASSERT_TRUE(writeFile(outside.filePath(QStringLiteral("folder/also-kept.txt"))));
    QString path;
    {
        // The folder is made under root and named with the given prefix.
        PrivateFolder folder(root.path(), QStringLiteral("slidevane-"));
        ASSERT_TRUE(folder.isValid()) << folder.errorString().toStdString();
        path = folder.path();
        const QString name = QFileInfo(path).fileName();
        EXPECT_TRUE(name.startsWith(QLatin1String("slidevane-")));
        // The name is the prefix plus six more characters, e.g. "slidevane-" (10 characters) gives
        // a 16-character name.
        EXPECT_EQ(name.size(), QStringLiteral("slidevane-").size() + 6);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The 07777 mask keeps the permission bits and the setuid, setgid and sticky bits, so this
        // checks for owner rwx and nothing else, no special bit included.
        EXPECT_EQ(status.st_mode & 07777, 0700u);

        // Content two levels deep, so removal has to go down through subfolders, not just remove
        // an empty folder.
        ASSERT_TRUE(QDir(path).mkpath(QStringLiteral("office-1/tmp")));
        ASSERT_TRUE(writeFile(path + QStringLiteral("/office-1/tmp/slide-1.png")));
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("kept.txt")),
                                path + QStringLiteral("/to-file")));
        // A folder link inside a subfolder: a removal that followed it would delete also-kept.txt.
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("folder")),
                                path + QStringLiteral("/office-1/to-folder")));
        // A name that is not UTF-8.
        const QByteArray odd = PathBytes(path) + "/caf\xe9";
        // PathFromBytes turns the raw bytes back into a path, so the file is made under a name
        // that is not UTF-8, and removal must still reach it.
        ASSERT_TRUE(writeFile(PathFromBytes(odd)));
    }
    // Checked after the scope closes, so it is the PrivateFolder's destruction that took the
    // folder away.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("kept.txt"))));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("folder/also-kept.txt"))));
}

// One sweep over six named folders and a link must remove exactly one; each other case differs
// from the removed one in a single respect.
TEST(PrivateFolder, RemovesOnlyAbandonedFoldersOfItsPrefixAndUser) {
    QTemporaryDir root;
    const QString prefix = QStringLiteral("slidevane-office-");
    // This live PrivateFolder stands for the current run; its folder, with the same prefix, must
    // survive the sweep.
    PrivateFolder running(root.path(), prefix);
    ASSERT_TRUE(running.isValid());
    const QString runningName = QFileInfo(running.path()).fileName();

    // Folders as runs leave them: with content and, but for one, the lock file.
    const struct {
        QString name;
        // lockFile says whether a .lock is made in the folder; removed is the outcome the sweep
        // must give.
        bool lockFile;
        bool removed;
    } cases[] = {
        {prefix + QStringLiteral("a1B2c3"), true, true},    // abandoned: nobody holds its lock
        {prefix + QStringLiteral("d4E5f6"), true, false},   // its lock held by a live process
        {prefix + QStringLiteral("g7H8i9"), false, false},  // no lock: not the program's
        {QStringLiteral("slidevane-j1K2l3"), true, false},  // another prefix
        {prefix + QStringLiteral("m4N5o6-old"), true, false},
        {runningName, true, false},  // this run's own, locked here
    };
    for (const auto& c : cases) {
        // The running folder already exists with its lock, so it is not made again; it stays in
        // cases only for the final check.
        if (c.name == runningName) continue;
        ASSERT_TRUE(QDir(root.path()).mkpath(c.name + QStringLiteral("/office-1")));
        ASSERT_TRUE(writeFile(root.filePath(c.name + QStringLiteral("/office-1/slide-1.png"))));
        if (c.lockFile) {
            // Only the file's presence is set here; whether its lock is held is decided separately
            // by HoldLock below.
            ASSERT_TRUE(writeFile(root.filePath(c.name + QStringLiteral("/.lock")), ""));
        }
    }
    // HoldLock gives a child process id, checked positive and later killed and reaped, that keeps
    // the d4E5f6 lock held through the sweep.
    const pid_t holder = HoldLock(root.filePath(prefix + QStringLiteral("d4E5f6/.lock")));
    ASSERT_GT(holder, 0);
    // A link by the right name to an abandoned folder is not one.
    ASSERT_TRUE(QFile::link(root.filePath(prefix + QStringLiteral("a1B2c3")),
                            root.filePath(prefix + QStringLiteral("p7Q8r9"))));

    // Only a1B2c3 qualifies, so the count is 1. The holder is killed only after this call, so its
    // lock is held for the whole sweep.
    EXPECT_EQ(PrivateFolder::RemoveAbandoned(root.path(), prefix), 1);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Each case must exist exactly when it was not to be removed, with its name printed on
    // failure.
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(root.filePath(c.name)), !c.removed) << c.name.toStdString();
    // The link by a matching name stays a link: neither removed nor followed into its target.
    EXPECT_TRUE(QFileInfo(root.filePath(prefix + QStringLiteral("p7Q8r9"))).isSymLink());
    // The running folder still has its lock file.
    EXPECT_TRUE(QFileInfo::exists(running.path() + QStringLiteral("/.lock")));
}

TEST(PrivateFolder, KeepsAnAbandonedFolderOfAnotherUser) {
    // Only root can change a folder's owner, so elsewhere the test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    QTemporaryDir root;
    const QString name = QStringLiteral("slidevane-office-s1T2u3");
    ASSERT_TRUE(QDir(root.path()).mkpath(name));
    ASSERT_TRUE(writeFile(root.filePath(name + QStringLiteral("/.lock")), ""));
    // Gives the folder to uid and gid 65534, not root's 0. Its prefix matches and its .lock is
    // unheld, so ownership alone is what keeps it.
    ASSERT_EQ(::chown(QFile::encodeName(root.filePath(name)).constData(), 65534, 65534), 0);
    EXPECT_EQ(PrivateFolder::RemoveAbandoned(root.path(), QStringLiteral("slidevane-office-")), 0);
    EXPECT_TRUE(QFileInfo::exists(root.filePath(name)));
}

}  // namespace

namespace {

TEST(PrivateFolder, TheTemporaryRootIsTheFolderTheEnvironmentNamesEvenAMissingOne) {
    // TMPDIR is saved first and put back at the end, since the test sets and unsets it for the
    // whole process.
    const QByteArray saved = qgetenv("TMPDIR");
    QTemporaryDir root;
    const QString missing = root.filePath(QStringLiteral("missing"));
    qputenv("TMPDIR", QFile::encodeName(missing));
    // TemporaryRoot returns the TMPDIR folder even when it does not exist; that it cannot be used
    // is left to TemporaryRootProblem.
    EXPECT_EQ(PrivateFolder::TemporaryRoot(), missing);
    // The message quotes the folder, notes that it came from TMPDIR, carries the system's error
    // text and says what to do.
    EXPECT_EQ(PrivateFolder::TemporaryRootProblem().toStdString(),
              QStringLiteral("the temporary folder \"%1\" (TMPDIR) cannot be used: No such file "
                             "or directory. Set TMPDIR to a folder you can write in")
                  .arg(missing)
                  .toStdString());
    qputenv("TMPDIR", QFile::encodeName(root.path()));
    // An existing, writable folder gives an empty string, meaning no problem.
    EXPECT_EQ(PrivateFolder::TemporaryRootProblem(), QString());
    // The probe leaves nothing behind.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    qunsetenv("TMPDIR");
    // With TMPDIR unset the root is /tmp, and the message built from it leaves out the "(TMPDIR)"
    // note.
    EXPECT_EQ(PrivateFolder::TemporaryRoot(), QStringLiteral("/tmp"));
    EXPECT_EQ(
        PrivateFolder::TemporaryRootUnusable(QStringLiteral("Read-only file system")),
        QStringLiteral("the temporary folder \"/tmp\" cannot be used: Read-only file system. Set "
                       "TMPDIR to a folder you can write in"));
    qputenv("TMPDIR", saved);
}

}  // namespace
