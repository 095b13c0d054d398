// Whether a folder takes files, found by making one.
#include "export/folder_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;

namespace {

// FolderWriteError(folder) as the user "nobody" (uid 65534): root's writes pass permissions.
int asNobody(const QString& folder) {
    const QByteArray bytes = QFile::encodeName(folder);
    // The child returns the probe's result as its exit status, so the result must fit in 0 to 255.
    // errno values such as EACCES do.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped before the user, because once the user is nobody the process may no
        // longer change its group. If either call fails, the child exits 255 without probing.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        ::_exit(FolderWriteError(QFile::decodeName(bytes)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(FolderProbe, MakesAndRemovesAHiddenFileAndLeavesNothing) {
    QTemporaryDir folder;
    // The bare path, the path with a trailing slash and the path with a trailing "/." must all be
    // accepted.
    for (const QString& written : {folder.path(), folder.path() + "/", folder.path() + "/."}) {
        EXPECT_EQ(FolderWriteError(written), 0);
        EXPECT_EQ(FolderWriteError(written, 1 << 20), 0);
    }
    // Hidden and system entries are listed too, so any probe file left by the six calls above
    // would show up here.
    EXPECT_TRUE(
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .isEmpty());
    EXPECT_EQ(FolderWriteError(folder.path() + "/missing"), ENOENT);
}

TEST(FolderProbe, AFolderTheUserCannotWriteIsRefusedWhateverItsBitsSayToRoot) {
    if (::getuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    // The parent is opened to 0755 so that nobody can pass through it to the folder inside.
    QTemporaryDir parent;
    ::chmod(QFile::encodeName(parent.path()).constData(), 0755);
    const QString folder = parent.path() + "/root-only";
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder is root's with mode 0755, so nobody may enter it but may not create files in it,
    // and the probe gives EACCES.
    EXPECT_EQ(asNobody(folder), EACCES);
    EXPECT_EQ(FolderWriteError(folder), 0);  // root may
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    // After the change to 0777, nobody may also create files there.
    EXPECT_EQ(asNobody(folder), 0);
    EXPECT_EQ(OutputFolderRefusal(folder), QString());
}
