// The sandbox's own answer to which files its office reaches as the program does: a deck it
// does not reach is handed to the office as a copy.
#include "common/paths.h"
#include "platform/office/office_sandbox.h"
#include "support/raw_files.h"
#include "support/sandbox_shell.h"
#include "support/scratch_folder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// What `cat` in the sandbox reads at `path`; none when it cannot read it.
std::optional<QByteArray> readInSandbox(const OfficeSandbox& sandbox, const QByteArray& path,
                                        const QString& work) {
    // The office's own arguments that the sandbox adds come after the path, and are passed
    // over.
    const SandboxShellRun run = RunShellInSandbox(
        sandbox, {QStringLiteral("exec cat -- \"$1\""), QStringLiteral("sh"), PathFromBytes(path)},
        work);
    if (!run.descriptor3Written || !run.finished || run.exitCode != 0) return std::nullopt;
    return run.output;
}

}  // namespace

// The sandbox's own answer to which files its office reaches, against what a shell in the
// same sandbox reads at those paths.
TEST(SandboxView, SeesWhatAShellInTheSandboxReadsThere) {
    if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot isolate a process here";
    QTemporaryDir home;
    QTemporaryDir work;
    ScratchFolder shared(QByteArrayLiteral("/dev/shm"));
    ScratchFolder run(QByteArrayLiteral("/run"));
    ASSERT_TRUE(shared.valid()) << "no folder in /dev/shm";
    const QByteArray here = PathBytes(home.path());
    const QByteArray shm = shared.path();
    ASSERT_TRUE(WriteRaw(here + "/file", "home"));
    ASSERT_TRUE(WriteRaw(shm + "/file", "shm"));
    const auto link = [](const QByteArray& target, const QByteArray& at) {
        return ::symlink(target.constData(), at.constData()) == 0;
    };
    ASSERT_TRUE(link("file", here + "/relative"));
    ASSERT_TRUE(link(shm + "/file", here + "/to-shm"));
    ASSERT_TRUE(link(here + "/file", shm + "/home"));
    // From a shown place to a shown file, but by way of a hidden folder.
    ASSERT_TRUE(link(here, shm + "/hop"));
    ASSERT_TRUE(link(shm + "/hop/file", here + "/through-shm"));
    ASSERT_TRUE(::mkdir((here + "/sub").constData(), 0700) == 0);
    if (run.valid()) {
        ASSERT_TRUE(WriteRaw(run.path() + "/file", "run"));
    }

    const struct {
        QByteArray path;
        bool seen;
    } cases[] = {
        {here + "/file", true},
        {here + "/sub/../file", true},
        {here + "/relative", true},
        {here + "/to-shm", false},
        {here + "/through-shm", false},
        {here + "/missing", false},
        {shm + "/file", false},
        {shm + "/home", false},
        {run.valid() ? run.path() + "/file" : QByteArray(), false},
        // The sandbox's own /proc has a file of that name, but not this process's.
        {"/proc/self/status", false},
    };
    OfficeSandbox sandbox(true);
    for (const auto& c : cases) {
        if (c.path.isEmpty()) continue;
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(sandbox.sees(c.path), c.seen);
        // What a shell in the sandbox reads there, against the file itself.
        const std::optional<QByteArray> read = readInSandbox(sandbox, c.path, work.path());
        EXPECT_EQ(read && *read == ContentOf(PathFromBytes(c.path)), c.seen);
    }
}
