// What the office engine leaves in the temporary folder: nothing of its own once it ends, and
// no pipe of an office that was killed.
#include "common/failure.h"
#include "platform/office/office_engine.h"
#include "platform/office/office_pipes.h"
#include "platform/presentation_application.h"
#include "platform/private_folder.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/own_temporary_folder.h"
#include "support/process_ended.h"
#include "support/suite_decks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// A listening-socket file at `path`, as an office leaves one; the socket itself is closed.
bool makeSocketFile(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (static_cast<size_t>(name.size()) >= sizeof(address.sun_path)) return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// This program's office pipes.
QStringList ownPipes() {
    return QDir(QStringLiteral("/tmp"))
        .entryList(
            {QStringLiteral("OSL_PIPE_%1_slidevane-office-%2-*").arg(::getuid()).arg(::getpid())},
            QDir::System | QDir::Files);
}

TEST(OfficePipes, OnlyPipesOfEndedCopiesOfTheProgramAreRemoved) {
    QTemporaryDir folder;
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished());
    const qint64 gone = ended.processId() > 0 ? ended.processId() : EndedProcess();
    const uid_t me = ::getuid();
    // A sandboxed office's pipe is a link to the socket in the office's own folder.
    enum Kind { Socket, File, Link };
    const struct {
        QString name;
        Kind kind;
        bool stays;
    } cases[] = {
        {QStringLiteral("OSL_PIPE_%1_slidevane-office-%2-00ff").arg(me).arg(gone), Socket, false},
        {QStringLiteral("OSL_PIPE_%1_slidevane-office-%2-00ff").arg(me).arg(::getpid()), Socket,
         true},
        {QStringLiteral("OSL_PIPE_%1_slidevane-office-%2-0a").arg(me).arg(gone), File, true},
        {QStringLiteral("OSL_PIPE_%1_slidevane-office-%2-0b").arg(me).arg(gone), Link, false},
        {QStringLiteral("OSL_PIPE_%1_slidevane-office-%2-0b").arg(me).arg(::getpid()), Link, true},
        {QStringLiteral("OSL_PIPE_%1_slidevane-office-x-0a").arg(me), Socket, true},
        {QStringLiteral("OSL_PIPE_%1_SingleOfficeIPC_0123").arg(me), Socket, true},
        {QStringLiteral("OSL_PIPE_%1_slidevane-office-%2-00ff").arg(me + 1).arg(gone), Socket,
         true},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(c.name);
        if (c.kind == Socket) {
            ASSERT_TRUE(makeSocketFile(path)) << c.name.toStdString();
        } else if (c.kind == Link) {
            ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("office-1/") + c.name), path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    EXPECT_EQ(RemoveStaleOfficePipes(me, folder.path()), 2);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(folder.filePath(c.name)).isSymLink() ||
                      QFile::exists(folder.filePath(c.name)),
                  c.stays)
            << c.name.toStdString();
}

class OfficeLeftovers : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { decks = FourByThreeAlone(); }
    static void TearDownTestSuite() { decks.reset(); }
    static QString deck() { return (*decks)[0]; }
    QStringList leftovers() const {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static inline std::unique_ptr<SuiteDecks> decks;
    // A temporary folder of the test's own, so that other tests' offices do not count.
    OwnTemporaryFolder tmp;
    MemoryClipboard clipboard;
};

TEST_F(OfficeLeftovers, AnEngineEndedInTheMiddleOfAFileLeavesNoTemporaryFolder) {
    auto engine = std::make_unique<OfficeEngine>(clipboard);
    auto app = engine->createInstance();
    auto presentation = app->open(deck(), false, false, true);
    // Slides 2 and 3 are being drawn ahead into the engine's folder.
    presentation->copySlide(1);
    EXPECT_FALSE(leftovers().isEmpty());
    // The program ends with the instance still in its hands.
    engine.reset();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_THROW(presentation->copySlide(2), Failure);
}

TEST_F(OfficeLeftovers, TheFolderOfAKilledRunGoesAtTheNextStart) {
    // What a run killed mid-file leaves: its folder with the office's files and a lock that
    // nobody holds any more. A running copy's folder holds its lock.
    const auto leave = [&](const QString& name) {
        QDir(tmp.path()).mkpath(name + QStringLiteral("/office-1/tmp"));
        QFile lock(tmp.filePath(name + QStringLiteral("/.lock")));
        return lock.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(leave(QStringLiteral("slidevane-office-Ab12Cd")));
    PrivateFolder running(tmp.path(), QStringLiteral("slidevane-office-"));
    ASSERT_TRUE(running.isValid());
    const QString runningName = QFileInfo(running.path()).fileName();

    OfficeEngine engine(clipboard);
    EXPECT_EQ(leftovers(), QStringList{runningName});
}

TEST_F(OfficeLeftovers, AKilledOfficeLeavesNoPipe) {
    // A pipe left by an earlier program that had this process id is none of this test's.
    const QStringList earlier = ownPipes();
    const auto pipes = [&] {
        QStringList mine = ownPipes();
        for (const QString& pipe : earlier) mine.removeAll(pipe);
        return mine;
    };
    OfficeEngine engine(clipboard);
    auto app = engine.createInstance();
    auto presentation = app->open(deck(), false, false, true);
    const QStringList before = pipes();
    ASSERT_EQ(before.size(), 1);
    ::kill(static_cast<pid_t>(engine.officeProcessId()), SIGKILL);
    EXPECT_THROW(presentation->copySlide(1), Failure);
    presentation.reset();
    app.reset();
    // The next file gets a fresh office with a pipe of its own; the killed one's is gone.
    auto next = engine.createInstance();
    auto again = next->open(deck(), false, false, true);
    const QStringList after = pipes();
    ASSERT_EQ(after.size(), 1);
    EXPECT_NE(after, before);
}

}  // namespace
