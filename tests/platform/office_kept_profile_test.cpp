// A kept office profile the program cannot use gives way to a fresh one for the run, with one
// line that says why, and one whose office was only killed while it started stays; and an engine
// abandoned from another thread while its office does not answer kills the office at once and
// leaves nothing in the temporary folder.
#include "common/failure.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/hold_lock.h"
#include "support/office_start_killer.h"
#include "support/own_temporary_folder.h"
#include "support/process_ended.h"
#include "support/spin_until.h"
#include "support/suite_decks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

class OfficeKeptProfile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { decks = FourByThreeAlone(); }
    static void TearDownTestSuite() { decks.reset(); }
    static QString deck() { return (*decks)[0]; }
    OfficeKeptProfile() {
        settings.keptProfile = cache.filePath(QStringLiteral("office-profile"));
        settings.warn = [this](const QString& line) { lines << line; };
    }

    // The deck's first slide through an engine with the settings.
    bool savesTheDeck() {
        try {
            OfficeEngine engine(clipboard, settings);
            auto app = engine.createInstance();
            auto presentation = app->open(deck(), true, false, false);
            presentation->copySlide(1);
            return !clipboard.image(0).isNull();
        } catch (const Failure& failure) {
            ADD_FAILURE() << failure.description().toStdString();
            return false;
        }
    }
    QStringList profileLines() const {
        return lines.filter(QStringLiteral("Slidevane: the kept office profile"));
    }

    static inline std::unique_ptr<SuiteDecks> decks;
    QTemporaryDir cache;
    QTemporaryDir tools;
    // A temporary folder of the test's own, where the fresh profile goes; made after the folders
    // above, which stay in the system's.
    OwnTemporaryFolder tmp;
    OfficeSettings settings;
    QStringList lines;
    MemoryClipboard clipboard;
};

TEST_F(OfficeKeptProfile, OneThatCannotBeUsedGivesWayToAFreshOneWithOneLine) {
    const QString kept = settings.keptProfile;
    const QString office = FindOfficeProgram();
    ASSERT_FALSE(office.isEmpty());
    pid_t holder = -1;
    const struct {
        const char* name;
        std::function<void()> spoil;
        bool said;          // the line comes
        const char* cause;  // and names this
    } cases[] = {
        {"a file where the profile should be",
         [&] {
             QFile file(kept);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         true, "not a folder"},
        // Only where permissions stop the program (not as root).
        {"a profile folder it may not write to",
         [&] {
             ASSERT_TRUE(QDir().mkpath(kept));
             ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0500), 0);
         },
         ::geteuid() != 0, "not writable"},
        {"a lock of a program that has ended, still held",
         [&] {
             QFile lock(kept + QStringLiteral(".lock"));
             ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
             lock.write(QByteArray::number(EndedProcess()) + "\nslidevane\n" +
                        QSysInfo::machineHostName().toUtf8() + "\n");
             lock.close();
             holder = HoldLock(kept + QStringLiteral(".lock"));
             ASSERT_GT(holder, 0);
         },
         true, "lock"},
        // Made anew and still refused: the office gives up on it at start-up every time.
        {"a profile the office stops at start-up with",
         [&] {
             const QString script = tools.filePath(QStringLiteral("office"));
             QFile file(script);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QStringLiteral("#!/bin/sh\n"
                                       "case \"$1\" in *office-profile*) exit 77;; esac\n"
                                       "exec '%1' \"$@\"\n")
                            .arg(office)
                            .toUtf8());
             file.close();
             file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             settings.program = script;
             // The script lies in a folder the sandbox does not show.
             settings.sandbox = false;
         },
         true, "stops at start-up"},
        // Another copy of the program at work on it is no fault of the profile's.
        {"a profile another copy uses", [] {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        QDir(kept).removeRecursively();
        QFile::remove(kept);
        QFile::remove(kept + QStringLiteral(".lock"));
        settings.program.clear();
        settings.sandbox = true;
        c.spoil();
        std::unique_ptr<QLockFile> otherCopy;
        if (QLatin1String(c.name) == QLatin1String("a profile another copy uses")) {
            otherCopy = std::make_unique<QLockFile>(kept + QStringLiteral(".lock"));
            ASSERT_TRUE(otherCopy->tryLock(0));
        }

        EXPECT_TRUE(savesTheDeck());
        const QStringList said = profileLines();
        if (c.said) {
            ASSERT_EQ(said.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(said[0].contains(QLatin1String(c.cause))) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(kept)) << said[0].toStdString();
        } else {
            EXPECT_EQ(said, QStringList());
        }
        // The fresh profile went with the engine.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());

        ::chmod(QFile::encodeName(kept).constData(), 0700);
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
            holder = -1;
        }
    }
}

TEST_F(OfficeKeptProfile, AnOfficeKilledFromOutsideWhileItStartsLeavesItsProfileAsItWas) {
    // Three names of the deck, so that the pool has decks to load ahead in a second office.
    QStringList paths;
    for (const char* name : {"one.pptx", "two.pptx", "three.pptx"}) {
        paths << tools.filePath(QLatin1String(name));
        ASSERT_TRUE(QFile::copy(deck(), paths.last()));
    }
    const struct {
        const char* name;
        int offices;
        const char* profileEnd;
        bool inBackground;
    } cases[] = {
        {"the first office, started for the deck", 1, "/office-profile", false},
        {"a second office, started in the background", 2, "/office-profile-2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.offices = c.offices;
        // The profiles set up and in use, with a mark of the test's own in each.
        {
            OfficeEngine engine(clipboard, settings);
            engine.expect(paths, 1);
            for (const QString& path : paths) {
                auto app = engine.createInstance();
                auto presentation = app->open(path, true, false, false);
                presentation->copySlide(1);
                presentation->close();
            }
        }
        const QString kept = settings.keptProfile + QLatin1String(c.profileEnd).mid(15);
        ASSERT_TRUE(QFileInfo(kept).isDir()) << kept.toStdString();
        QFile mark(kept + QStringLiteral("/mark"));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.close();
        lines.clear();

        OfficeStartKiller killer(c.profileEnd);
        {
            OfficeEngine engine(clipboard, settings);
            // Both offices start in the background, and the job takes what came up; else the
            // first starts for the first deck.
            if (c.inBackground) {
                engine.prepare();
                ASSERT_TRUE(spinUntil([&] { return killer.kills() > 0; }, 60000));
            }
            for (const QString& path : paths) {
                SCOPED_TRACE(path.toStdString());
                try {
                    auto app = engine.createInstance();
                    // Told after the first instance, whose office starts on the test's thread.
                    if (path == paths.first()) engine.expect(paths, 1);
                    auto presentation = app->open(path, true, false, false);
                    presentation->copySlide(1);
                    EXPECT_FALSE(clipboard.image(0).isNull());
                    presentation->close();
                } catch (const Failure& failure) {
                    ADD_FAILURE() << failure.description().toStdString();
                }
            }
        }
        EXPECT_EQ(killer.kills(), 1);
        EXPECT_EQ(profileLines().join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_TRUE(QFileInfo::exists(mark.fileName())) << "the kept profile was set up anew";
    }
}

TEST_F(OfficeKeptProfile, AnAbandonedEngineKillsItsStoppedOfficeAtOnceAndLeavesNoFolder) {
    OfficeEngine engine(clipboard, settings);
    auto app = engine.createInstance();
    auto presentation = app->open(deck(), true, false, false);
    presentation->copySlide(1);
    const QList<qint64> offices = engine.officeProcessIds();
    ASSERT_FALSE(offices.isEmpty());
    for (const qint64 office : offices) ::kill(static_cast<pid_t>(office), SIGSTOP);

    // The program's thread waits for the stopped office; another thread abandons the engine.
    QElapsedTimer timer;
    std::thread abandoning([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        timer.start();
        engine.abandon();
    });
    EXPECT_THROW(app->open(deck(), true, false, false), Failure);
    abandoning.join();
    EXPECT_LT(timer.elapsed(), 1000);
    for (const qint64 office : offices) EXPECT_TRUE(processEnded(office)) << office;
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // Nothing starts again.
    EXPECT_THROW(engine.createInstance()->open(deck(), true, false, false), Failure);
}

}  // namespace
