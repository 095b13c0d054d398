// An office's process and everything it starts end with it and with the program, whichever way
// either ends and whichever thread started it. Shown with shells, without the office: a shell
// that leaves a process of its own behind stands for a sandbox whose starter went before the
// sandbox had tied itself to it.
#include "platform/office/office_process.h"
#include "support/process_ended.h"
#include "support/spin_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The processes not ended whose command line holds `marker`.
QList<qint64> liveMarked(const QByteArray& marker) {
    QList<qint64> found;
    for (const qint64 pid : ProcessIds()) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains(marker) &&
            !processEnded(pid))
            found.append(pid);
    }
    return found;
}

// A shell that starts a second one in the background, with no tie to it, then `then`; both
// carry `marker` in their command lines.
QStringList leavingShell(const QByteArray& marker, const char* then) {
    return {QStringLiteral("-c"),
            QStringLiteral("sh -c 'sleep 600; :' \"$0\" & %1").arg(QLatin1String(then)),
            QString::fromLatin1(marker)};
}

class ProcessKeeper : public ::testing::Test {
  protected:
    QByteArray marker() const { return QFile::encodeName(folder.path()) + "/mark"; }
    // Until nothing marked runs, for up to ten seconds; what is still left is killed, and
    // counted.
    int leftAfterAWhile() {
        spinUntil([&] { return liveMarked(marker()).isEmpty(); }, 10000);
        const QList<qint64> left = liveMarked(marker());
        for (const qint64 pid : left) ::kill(static_cast<pid_t>(pid), SIGKILL);
        return int(left.size());
    }

    QTemporaryDir folder;
};

TEST_F(ProcessKeeper, WhatTheProcessLeftBehindEndsWithIt) {
    enum class End { KilledByTheProgram, KilledFromOutside, ExitsOnItsOwn };
    const struct {
        End end;
        const char* then;
        std::optional<int> code;  // what waitForExit tells
        bool killed;
    } cases[] = {
        {End::KilledByTheProgram, "sleep 600; :", -1, true},
        {End::KilledFromOutside, "sleep 600; :", -1, true},
        {End::ExitsOnItsOwn, "while [ ! -e \"$0.go\" ]; do sleep 0.01; done; exit 3", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        OfficeProcess process;
        QString error;
        ASSERT_TRUE(
            process.start(QStringLiteral("/bin/sh"), leavingShell(marker(), c.then), {}, &error))
            << error.toStdString();
        // The shell and the one it left both run.
        ASSERT_TRUE(spinUntil([&] { return liveMarked(marker()).size() >= 2; }, 10000));
        ASSERT_TRUE(process.running());
        switch (c.end) {
            case End::KilledByTheProgram:
                process.kill();
                break;
            case End::KilledFromOutside:
                ::kill(process.id(), SIGKILL);
                break;
            case End::ExitsOnItsOwn:
                QFile(QString::fromLatin1(marker() + ".go")).open(QIODevice::WriteOnly);
                break;
        }
        if (c.end != End::KilledByTheProgram) {
            ASSERT_TRUE(spinUntil([&] { return !process.running(); }, 10000));
            EXPECT_EQ(process.killed(), c.killed);
            EXPECT_EQ(process.waitForExit(std::chrono::seconds(10)), c.code);
        }
        EXPECT_FALSE(process.running());
        EXPECT_EQ(process.id(), 0);
        EXPECT_EQ(leftAfterAWhile(), 0);
        QFile::remove(QString::fromLatin1(marker() + ".go"));
    }
}

TEST_F(ProcessKeeper, NothingItStartedOutlivesTheProgram) {
    enum class End { Killed, ExitWithoutCleaningUp, Crash };
    for (const End end : {End::Killed, End::ExitWithoutCleaningUp, End::Crash}) {
        SCOPED_TRACE(static_cast<int>(end));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        // A program of its own, which the test ends.
        const pid_t program = ::fork();
        if (program == 0) {
            ::close(go[1]);
            OfficeProcess process;
            if (!process.start(QStringLiteral("/bin/sh"), leavingShell(marker(), "sleep 600; :"),
                               {}, nullptr))
                ::_exit(2);
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(go[0], &byte, 1);
            if (end == End::Crash) {
                // An abort, which no sanitizer of a test build takes over, and without a core.
                const rlimit noCore{0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
                ::signal(SIGABRT, SIG_DFL);
                ::raise(SIGABRT);
            }
            ::_exit(0);
        }
        ::close(go[0]);
        ASSERT_GT(program, 0);
        const bool running = spinUntil([&] { return liveMarked(marker()).size() >= 2; }, 10000);
        if (end == End::Killed) ::kill(program, SIGKILL);
        ::close(go[1]);
        int status = 0;
        ::waitpid(program, &status, 0);
        ASSERT_TRUE(running);
        EXPECT_EQ(leftAfterAWhile(), 0);
    }
}

TEST_F(ProcessKeeper, AProcessStartedOnAThreadThatEndedRunsOn) {
    OfficeProcess process;
    bool started = false;
    std::thread starter([&] {
        started = process.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("sleep 600; :"), QString::fromLatin1(marker())},
            {}, nullptr);
    });
    starter.join();
    ASSERT_TRUE(started);
    // A death signal tied to the thread would have ended it by now.
    EXPECT_EQ(process.waitForExit(std::chrono::milliseconds(500)), std::nullopt);
    EXPECT_TRUE(process.running());
    process.kill();
    EXPECT_FALSE(process.running());
    EXPECT_EQ(leftAfterAWhile(), 0);
}

TEST_F(ProcessKeeper, AnyThreadMayAskEndAndReapItOnce) {
    OfficeProcess process;
    ASSERT_TRUE(process.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 600; :"), QString::fromLatin1(marker())}, {},
        nullptr));
    // Threads that ask, and threads that end and reap, all at once.
    std::atomic<bool> go = false;
    std::atomic<int> reaped = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            while (process.running()) {
                [[maybe_unused]] const pid_t id = process.id();
                [[maybe_unused]] const std::optional<int> signal = process.endingSignal();
            }
        });
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            process.end();
            if (process.waitForExit(std::chrono::seconds(10)) == -1) ++reaped;
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(reaped, 4);  // once reaped, it tells -1 to whoever waits
    EXPECT_FALSE(process.running());
    EXPECT_EQ(process.id(), 0);
    EXPECT_EQ(process.killed(), std::nullopt);
    EXPECT_EQ(leftAfterAWhile(), 0);
}

}  // namespace
