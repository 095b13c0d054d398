// What the engine reads of /proc (a process's status, the memory available) comes from one
// reader of "Key: value" files; a process counts as ended once it is a zombie, before anyone
// reaps it.
#include "platform/office/office_memory.h"
#include "platform/office/proc_file.h"
#include "platform/office/running_offices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;

namespace {

// Writes `text` to a file named `name` in `folder` and returns its path as a std::string in the
// file system's encoding, which is what ProcFile takes. The QFile is closed as the function
// returns, so the text is on disk before the caller reads it. A failed open is reported but the
// path is still returned.
std::string writeFile(const QTemporaryDir& folder, const char* name, const QByteArray& text) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return QFile::encodeName(file.fileName()).toStdString();
}

}  // namespace

TEST(ProcFile, FindsEachFieldByItsWholeKey) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The values show what is expected to be stripped: the trailing space after "soffice.bin" and
    // the leading blanks before "42" are not part of any field, word or number.
    const ProcFile status(writeFile(folder, "status",
                                    "Name:\tsoffice.bin \n"
                                    "State:\tZ (zombie)\n"
                                    "PPid:\t  42\n"
                                    "VmPeak:\t  999999 kB\n"
                                    "VmRSS:\t  123456 kB\n"
                                    "Threads:\tmany\n"));
    // A file that was read is not empty, even though only some of its keys are looked up below.
    ASSERT_FALSE(status.empty());
    const struct {
        const char* key;
        std::optional<std::string> field;
        std::optional<std::string> word;
        std::optional<long long> number;
    } cases[] = {
        {"Name", "soffice.bin", "soffice.bin", std::nullopt},
        {"State", "Z (zombie)", "Z", std::nullopt},
        {"PPid", "42", "42", 42},
        {"VmRSS", "123456 kB", "123456", 123456},
        {"Threads", "many", "many", std::nullopt},
        // Only a whole key counts: "Vm" starts two of them.
        {"Vm", std::nullopt, std::nullopt, std::nullopt},
        {"Umask", std::nullopt, std::nullopt, std::nullopt},
    };
    // Each key is tried with all three accessors. field is the whole value, word is its first
    // word, and number is that word only when it is all digits: "123456 kB" gives 123456, while
    // "many" and "Z (zombie)" give none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto field = status.field(c.key);
        // The found value is copied into a std::string so that both sides compare as
        // std::optional<std::string>.
        EXPECT_EQ(field ? std::optional<std::string>(*field) : std::nullopt, c.field);
        const auto word = status.word(c.key);
        EXPECT_EQ(word ? std::optional<std::string>(*word) : std::nullopt, c.word);
        EXPECT_EQ(status.number(c.key), c.number);
    }
}

TEST(ProcFile, WhatCannotBeReadIsEmptyAndHasNoFields) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder "gone" does not exist, so the read fails and every lookup must come back empty.
    const ProcFile missing(QFile::encodeName(folder.filePath("gone/status")).toStdString());
    EXPECT_TRUE(missing.empty());
    EXPECT_FALSE(missing.field("Name"));
    EXPECT_FALSE(missing.number("PPid"));
}

TEST(ProcFile, TheMemoryAvailableIsReadFromMeminfo) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string path = root.path().toStdString();
    // The root holds no meminfo yet, so available reports 0.
    EXPECT_EQ(OfficeMemory::available(path), 0u);
    writeFile(root, "meminfo",
              "MemTotal:       8000000 kB\nMemFree:        1000 kB\nMemAvailable:   2048 kB\n");
    // MemAvailable is in kB: 2048 kB is 2048 * 1024 = 2097152 bytes. MemFree and MemTotal are not
    // used.
    EXPECT_EQ(OfficeMemory::available(path), 2048u * 1024);
    // With no argument it reads the machine's own /proc, which must report some memory.
    EXPECT_GT(OfficeMemory::available(), 0u);
}

TEST(ProcFile, AProcessHasEndedOnceItIsAZombieAndWhenItIsGone) {
    // The child sleeps in pause until a signal arrives, so it stays alive for as long as the test
    // needs.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    EXPECT_FALSE(ProcessEnded(QStringLiteral("/proc"), child));
    EXPECT_TRUE(ProcessRuns(child));
    ::kill(child, SIGKILL);
    // Waited for but left unreaped: a zombie.
    siginfo_t info{};
    // WNOWAIT reports the exit but leaves the child waitable, so it is still in the process table
    // as a zombie when ProcessEnded looks at it.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_TRUE(ProcessEnded(QStringLiteral("/proc"), child));
    // Reaping removes the pid from /proc altogether, and that also has to count as ended.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(ProcessEnded(QStringLiteral("/proc"), child));
    EXPECT_FALSE(ProcessRuns(child));
}
