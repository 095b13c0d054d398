// A temporary folder that cannot be used (missing, a dangling link, a file, one the user may
// not write to) is named with its cause, once: the program's job ends at once with one line and
// nothing of the toolkit's, and the engine says the same of the office it cannot start.
#include "common/failure.h"
#include "platform/office/office_engine.h"
#include "support/failure_of.h"
#include "support/fakes.h"
#include "support/program_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The user the program runs as, so that a folder's permissions count: nobody when the tests
// run as root, else the tests' own.
struct RunAs {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
};

RunAs ordinaryUser() {
    RunAs user;
    if (user.uid != 0) return user;
    if (const struct passwd* nobody = ::getpwnam("nobody")) {
        user.uid = nobody->pw_uid;
        user.gid = nobody->pw_gid;
    }
    return user;
}

struct ProgramOutcome {
    int status = -1;
    QStringList errorLines;
    QString out;
};

ProgramOutcome runProgram(const QStringList& arguments, const QProcessEnvironment& env,
                          RunAs user) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(BuiltProgram());
    program.setArguments(arguments);
    if (user.uid != ::geteuid()) {
        program.setChildProcessModifier([user] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
                ::_exit(125);
        });
    }
    program.start();
    ProgramOutcome outcome;
    if (!program.waitForStarted() || !program.waitForFinished(120000)) return outcome;
    outcome.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    outcome.errorLines =
        QString::fromLocal8Bit(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    outcome.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    return outcome;
}

void openUp(const QString& path, QFile::Permissions permissions) {
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
}

TEST(OfficeTemporaryFolder, OneThatCannotBeUsedIsNamedOnceWithItsCauseAndNoToolkitNoise) {
    const RunAs user = ordinaryUser();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    openUp(root.path(), everyone);
    const QString home = root.filePath(QStringLiteral("home"));
    const QString decks = root.filePath(QStringLiteral("decks"));
    const QString output = root.filePath(QStringLiteral("out"));
    for (const QString& folder : {home, decks, output}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user.uid, user.gid), 0);
    }
    // Never opened: the job ends before the first deck.
    for (const char* name : {"a.pptx", "b.pptx", "c.ppt"}) {
        QFile deck(QDir(decks).filePath(QLatin1String(name)));
        ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
        deck.write("deck");
        deck.close();
        openUp(deck.fileName(), everyone);
    }
    // The program must be one the user may run.
    {
        const ProgramOutcome version =
            runProgram({QStringLiteral("--version")}, ProgramEnvironment(home, home), user);
        if (version.status != 0) GTEST_SKIP() << "the built program cannot run as uid " << user.uid;
    }

    const QString missing = root.filePath(QStringLiteral("missing"));
    const QString dangling = root.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone")), dangling));
    const QString file = root.filePath(QStringLiteral("file"));
    {
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString closed = root.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(closed));
    openUp(closed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // The engine runs in the test, as whoever runs it.
    const bool permissionsCount = ::geteuid() != 0;

    const struct {
        const char* name;
        QString folder;
        QString cause;
    } cases[] = {
        {"missing", missing, QStringLiteral("No such file or directory")},
        {"a dangling link", dangling, QStringLiteral("No such file or directory")},
        {"a file", file, QStringLiteral("Not a directory")},
        {"not writable", closed, QStringLiteral("Permission denied")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected =
            QStringLiteral(
                "Cannot start the office: the temporary folder \"%1\" (TMPDIR) cannot "
                "be used: %2. Set TMPDIR to a folder you can write in.")
                .arg(c.folder, c.cause);
        QProcessEnvironment env = ProgramEnvironment(home, c.folder);
        // Where no runtime folder is named, the toolkit looks for its own in the temporary one.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const ProgramOutcome outcome =
            runProgram({decks, QStringLiteral("--output"), output}, env, user);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.errorLines.join(QLatin1Char('\n')).toStdString(),
                  (QStringLiteral("slidevane: ") + expected).toStdString());
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        // The engine names it the same way, in a program that got past its own check.
        if (QLatin1String(c.name) == QLatin1String("not writable") && !permissionsCount) continue;
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(c.folder));
        {
            MemoryClipboard clipboard;
            OfficeEngine engine(clipboard);
            const Failure failure = FailureOf([&] { engine.createInstance(); });
            EXPECT_EQ(failure.number(), fail::CannotCreateObject);
            EXPECT_EQ(failure.description().toStdString(), expected.toStdString());
        }
        qputenv("TMPDIR", saved);
    }
}

}  // namespace
