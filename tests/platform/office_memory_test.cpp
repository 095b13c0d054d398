// The memory an office holds is read from the office process itself, found below the sandbox
// that runs it, and never from a process that took its id after it ended.
#include "platform/office/office_memory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

// A /proc of the test's own making: one status file and the children lists of each process.
class FakeProcesses {
  public:
    void add(pid_t pid, const char* name, std::optional<std::uint64_t> residentKiB,
             std::initializer_list<pid_t> children = {}) {
        const QString folder = QStringLiteral("%1/%2").arg(root_.path()).arg(pid);
        QDir().mkpath(folder + QStringLiteral("/task/%1").arg(pid));
        QByteArray status = QByteArray("Name:\t") + name + "\nUmask:\t0022\nState:\tS (sleeping)\n";
        if (residentKiB)
            status += "VmPeak:\t  999999 kB\nVmRSS:\t  " +
                      QByteArray::number(quint64(*residentKiB)) + " kB\n";
        status += "Threads:\t1\n";
        write(folder + QStringLiteral("/status"), status);
        QByteArray list;
        for (const pid_t child : children) list += QByteArray::number(child) + ' ';
        write(folder + QStringLiteral("/task/%1/children").arg(pid), list);
    }
    // A further thread of `pid` that started `children`.
    void addThread(pid_t pid, pid_t thread, std::initializer_list<pid_t> children) {
        const QString folder =
            QStringLiteral("%1/%2/task/%3").arg(root_.path()).arg(pid).arg(thread);
        QDir().mkpath(folder);
        QByteArray list;
        for (const pid_t child : children) list += QByteArray::number(child) + ' ';
        write(folder + QStringLiteral("/children"), list);
    }
    void remove(pid_t pid) {
        QDir(QStringLiteral("%1/%2").arg(root_.path()).arg(pid)).removeRecursively();
    }
    std::string root() const { return root_.path().toStdString(); }

  private:
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir root_;
};

TEST(OfficeMemoryTest, FindsTheOfficeBelowItsSandboxAndReadsItsResidentSet) {
    FakeProcesses proc;
    // bwrap, the sandbox's own init, the office; the office's helper a thread started.
    proc.add(100, "bwrap", 1200, {101});
    proc.add(101, "bwrap", 900, {102});
    proc.add(102, "soffice.bin", 300000, {});
    proc.addThread(102, 110, {103});
    proc.add(103, "soffice.bin", 5000, {});
    struct Case {
        const char* what;
        pid_t watched;
        std::string name;
        std::optional<std::uint64_t> bytes;
        pid_t measured;
    };
    const Case cases[] = {
        {"the office in its sandbox", 100, "soffice.bin", 300000 * 1024ull, 102},
        {"the office started as it is", 102, "soffice.bin", 300000 * 1024ull, 102},
        {"no name: the process itself", 100, "", 1200 * 1024ull, 100},
        {"no such process below", 101, "oosplash", std::nullopt, 0},
        {"no such process", 4242, "soffice.bin", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfficeMemory memory(c.watched, c.name, proc.root());
        EXPECT_EQ(memory.resident(), c.bytes);
        EXPECT_EQ(memory.measured(), c.measured);
    }
}

TEST(OfficeMemoryTest, AnOfficeThatEndedOrWhoseIdWasTakenIsNotRead) {
    FakeProcesses proc;
    proc.add(100, "bwrap", 1200, {102});
    proc.add(102, "soffice.bin", 300000, {});
    OfficeMemory memory(100, "soffice.bin", proc.root());
    ASSERT_EQ(memory.resident(), 300000 * 1024ull);

    // Ended, not yet reaped: no resident set.
    proc.add(102, "soffice.bin", std::nullopt, {});
    EXPECT_EQ(memory.resident(), std::nullopt);
    // Its id now another process's, one the office never was.
    proc.remove(102);
    proc.add(100, "bwrap", 1200, {});
    proc.add(102, "cc1plus", 800000, {});
    EXPECT_EQ(memory.resident(), std::nullopt);
    EXPECT_EQ(memory.measured(), 0);
}

TEST(OfficeMemoryTest, ReadsARunningProcessBelowTheOneWatched) {
    // The sandbox: a child that starts the "office" and waits; the office touches 64 MiB and
    // reports its id once it has.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t sandbox = ::fork();
    ASSERT_GE(sandbox, 0);
    if (sandbox == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const pid_t office = ::fork();
        if (office == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::prctl(PR_SET_NAME, "soffice.bin");
            const std::size_t size = 64 * kMiB;
            void* block =
                ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block != MAP_FAILED) ::memset(block, 1, size);
            const pid_t self = ::getpid();
            [[maybe_unused]] const ssize_t written = ::write(report[1], &self, sizeof self);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t office = 0;
    ASSERT_EQ(::read(report[0], &office, sizeof office), ssize_t(sizeof office));
    ::close(report[0]);

    OfficeMemory memory(sandbox, "soffice.bin");
    const std::optional<std::uint64_t> resident = memory.resident();
    EXPECT_EQ(memory.measured(), office);
    ASSERT_TRUE(resident.has_value());
    EXPECT_GE(*resident, 64 * kMiB);
    // The sandbox alone holds what it shares with this test and little of its own.
    OfficeMemory outer(sandbox);
    ASSERT_TRUE(outer.resident().has_value());
    EXPECT_LT(*outer.resident(), *resident);

    ::kill(sandbox, SIGKILL);
    ::waitpid(sandbox, nullptr, 0);
}

TEST(OfficeMemoryTest, LimitsAreWrittenAsPeopleReadThem) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {512 * kMiB, "512 MiB"},  {300 * kMiB + 1, "300 MiB"}, {1024 * kMiB, "1 GiB"},
        {1536 * kMiB, "1.5 GiB"}, {4096 * kMiB, "4 GiB"},
    };
    for (const auto& c : cases) EXPECT_EQ(OfficeMemory::describe(c.bytes), c.text) << c.bytes;
    EXPECT_GT(OfficeMemory::defaultLimit(), 0u);
    EXPECT_LE(OfficeMemory::defaultLimit(), 4096 * kMiB);
}

}  // namespace
