// The sandbox's own answer to which files its office reaches as the program does: a deck it
// does not reach is handed to the office as a copy.
#include "common/paths.h"
#include "platform/office/office_sandbox.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;

namespace {

bool sandboxWorks() {
    return OfficeSandbox(true, {}, [](const QString&) {}).active();
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeRaw(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && written;
}

// A folder of its own under `root`, removed with what it holds.
class ScratchFolder {
  public:
    explicit ScratchFolder(const QByteArray& root) {
        QByteArray pattern = root + "/slidevane-view-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        if (!path_.isEmpty()) QProcess::execute(QStringLiteral("rm"), {"-rf", "--", path_});
    }
    bool valid() const { return !path_.isEmpty(); }
    const QByteArray& path() const { return path_; }

  private:
    QByteArray path_;
};

// What `cat` in the sandbox reads at `path`; none when it cannot read it.
std::optional<QByteArray> readInSandbox(const OfficeSandbox& sandbox, const QByteArray& path,
                                        const QString& work) {
    // The office's own arguments that the sandbox adds come after the path, and are passed
    // over.
    const OfficeSandbox::Command wrapped =
        sandbox.wrap(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec cat -- \"$1\""),
                      QStringLiteral("sh"), PathFromBytes(path)},
                     {work}, work);
    const int input = ::memfd_create("sandbox-view-test", MFD_CLOEXEC);
    const auto closeInput = qScopeGuard([input] { ::close(input); });
    if (::write(input, wrapped.descriptor3.constData(), wrapped.descriptor3.size()) !=
        wrapped.descriptor3.size())
        return std::nullopt;
    ::lseek(input, 0, SEEK_SET);
    QProcess shell;
    shell.setChildProcessModifier([input] {
        if (input == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(input, 3);
    });
    shell.start(wrapped.program, wrapped.arguments);
    if (!shell.waitForFinished(30000) || shell.exitStatus() != QProcess::NormalExit ||
        shell.exitCode() != 0)
        return std::nullopt;
    return shell.readAllStandardOutput();
}

}  // namespace

// The sandbox's own answer to which files its office reaches, against what a shell in the
// same sandbox reads at those paths.
TEST(SandboxView, SeesWhatAShellInTheSandboxReadsThere) {
    if (!sandboxWorks()) GTEST_SKIP() << "bubblewrap cannot isolate a process here";
    QTemporaryDir home;
    QTemporaryDir work;
    ScratchFolder shared(QByteArrayLiteral("/dev/shm"));
    ScratchFolder run(QByteArrayLiteral("/run"));
    ASSERT_TRUE(shared.valid()) << "no folder in /dev/shm";
    const QByteArray here = PathBytes(home.path());
    const QByteArray shm = shared.path();
    ASSERT_TRUE(writeRaw(here + "/file", "home"));
    ASSERT_TRUE(writeRaw(shm + "/file", "shm"));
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
        ASSERT_TRUE(writeRaw(run.path() + "/file", "run"));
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
        EXPECT_EQ(read && *read == contentOf(PathFromBytes(c.path)), c.seen);
    }
}
