// The command line's output folder: one that takes no file stops the job before any deck is
// drawn.
#include "commandline/command_line.h"
#include "commandline/command_line_job.h"
#include "commandline/console_prompts.h"
#include "support/fakes.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

// The output folder sits on a tiny file system that is made read-only after its "out" folder
// exists, so the job must find out that it cannot write there before it touches either deck.
TEST(CommandLineOutputFolder, AReadOnlyOneIsOneUsageErrorAndNoDeckIsDrawn) {
    SmallDisk disk(QStringLiteral("64k"));
    // Mounting needs privileges the test run may lack, so the test is skipped rather than failed.
    if (!disk.mounted()) GTEST_SKIP() << "a small file system needs root and mount";
    ASSERT_TRUE(QDir(disk.path()).mkdir("out"));
    ASSERT_TRUE(disk.makeReadOnly());
    QTemporaryDir decks;
    MemoryClipboard clipboard;
    FakeEngine engine{clipboard};
    QStringList lines;
    ConsolePrompts prompts{[&](const QString& l) { lines << l; }};
    LocalFileSystem fs;
    FakeEventLoop events;
    QStringList files;
    for (const char* name : {"a.pptx", "b.pptx"}) {
        const QString path = decks.filePath(QString::fromUtf8(name));
        // Opening for writing creates an empty file, so each deck's path also exists on disk and
        // not only in the fake engine's table.
        QFile(path).open(QIODevice::WriteOnly);
        engine.decks[path] = FakeDeck{3, QSize(64, 48), std::nullopt};
        files << path;
    }
    const QString output = disk.path() + QStringLiteral("/out");
    const CommandLine line =
        ParseCommandLine(QStringList{QStringLiteral("--output=") + output} << files);
    // The parser's problem text is printed if the command line is not read as a run.
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.problem.toStdString();
    const int status = RunCommandLineJob({{engine, clipboard, prompts, fs, events},
                                          prompts,
                                          [&](const QString& l) { lines << l; },
                                          nullptr,
                                          [] { return std::optional<QByteArray>(); }},
                                         line.job);
    EXPECT_EQ(status, kExitUsage);
    ASSERT_FALSE(lines.isEmpty());
    // The message and the help hint form one line with an embedded newline, and the reason comes
    // from the system's text for a read-only file system.
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("slidevane: the output folder \"%1\" cannot be written: Read-only file "
                       "system.\nTry 'slidevane --help' for more information.")
            .arg(output)))
        << lines.join('\n').toStdString();
    // Exactly one line means no progress line or summary followed the usage error.
    EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(engine.log.isEmpty()) << engine.log.join(' ').toStdString();
    EXPECT_TRUE(engine.expected.isEmpty());
}
