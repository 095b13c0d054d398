// The office runs in a sandbox: no network of the machine's, and write access only to its own
// folders. Where the sandbox cannot be had, the office runs as it is and one line says so.
#include "platform/office/office_sandbox.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_engine.h"
#include "platform/office/office_pool.h"
#include "platform/office/uno_values.h"
#include "support/counting_http_server.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/sandbox_shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

namespace css = ::com::sun::star;

// Writes the text through writeTextFile and makes the file executable by its owner, so its path
// can be given as a program.
QString script(const QString& folder, const QString& name, const QString& text) {
    const QString path = writeTextFile(folder, name, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// "net:[4026531840]" and the like; empty when the process is gone.
QString namespaceOf(qint64 pid, const char* kind) {
    // readlink does not add a terminating zero. The zeroed buffer, with one byte held back from
    // the size passed in, leaves one in place.
    char target[128] = {};
    const QByteArray link =
        QStringLiteral("/proc/%1/ns/%2").arg(pid).arg(QLatin1String(kind)).toLocal8Bit();
    // A result of zero or less means the link could not be read, for instance because the process
    // has gone; that gives an empty string.
    return ::readlink(link.constData(), target, sizeof target - 1) > 0 ? QString::fromLatin1(target)
                                                                       : QString();
}

TEST(SandboxFallback, WithoutAUsableBubblewrapOneLineSaysSoAndNothingIsWrapped) {
    QTemporaryDir folder;
    // A bubblewrap the kernel turns down, as it reports that, and counting its runs.
    const QString runs = folder.filePath(QStringLiteral("runs"));
    const QString refused =
        script(folder.path(), QStringLiteral("refused-bwrap"),
               QStringLiteral("#!/bin/sh\necho run >> '%1'\n"
                              "echo 'bwrap: No permissions to creating new namespace' >&2\n"
                              "exit 1\n")
                   .arg(runs));
    // trials is the expected content of the runs file after two questions. It is empty when the
    // program must never be started.
    const struct {
        const char* name;
        bool enabled;
        QString program;
        QString said;  // what the line must name; empty: no line
        QByteArray trials;
    } cases[] = {
        {"not installed",
         true,
         QStringLiteral("/nonexistent/bin/bwrap"),
         QStringLiteral("bubblewrap (bwrap) was not found"),
         {}},
        // Tried once, however often asked.
        {"namespaces refused", true, refused,
         QStringLiteral("bwrap: No permissions to creating new namespace"), "run\n"},
        {"turned off", false, refused, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count starts fresh for each case.
        QFile::remove(runs);
        QStringList lines;
        // Every line the sandbox reports is collected through the callback.
        OfficeSandbox sandbox(c.enabled, c.program, [&](const QString& line) { lines << line; });
        EXPECT_FALSE(sandbox.active());
        // The sandbox is asked twice. The refused case still expects a single "run\n", so the
        // first answer is kept. When the sandbox is turned off, the program is never started and
        // nothing is said.
        EXPECT_FALSE(sandbox.active());
        QFile counted(runs);
        EXPECT_EQ(counted.open(QIODevice::ReadOnly) ? counted.readAll() : QByteArray(), c.trials);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        // Exactly one line, naming the reason and "without a sandbox", with no line break inside
        // it.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(c.said)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("without a sandbox")));
        EXPECT_FALSE(lines[0].contains(QLatin1Char('\n')));
    }
}

// A shell in the sandbox the office gets, with one writable folder, answering what it can do.
class SandboxShell : public ::testing::Test {
  protected:
    void SetUp() override {
        // Machines where bubblewrap cannot isolate a process skip every test of this fixture
        // rather than fail it.
        if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot isolate a process here";
    }
    // The exit code of `command` run by sh in the sandbox; its output in `output`.
    int run(const QString& command, QString* output = nullptr, QString folder = {}) {
        // Unless told otherwise, the writable folder is `allowed`. `other` stays outside the
        // sandbox's write access.
        if (folder.isEmpty()) folder = allowed.path();
        OfficeSandbox sandbox(true);
        EXPECT_TRUE(sandbox.active());
        // Each run must have had descriptor 3 written and must have finished; otherwise its exit
        // code would mean nothing.
        const SandboxShellRun shell = RunShellInSandbox(sandbox, {command}, folder);
        EXPECT_TRUE(shell.descriptor3Written);
        EXPECT_TRUE(shell.finished);
        if (output) *output = QString::fromLocal8Bit(shell.output).trimmed();
        return shell.exitCode;
    }
    QTemporaryDir allowed;
    QTemporaryDir other;
};

// A case passes when the command's success matches `succeeds`. The working folder must be the
// writable one, /run must be empty, and the effective capability mask must be all zeros.
TEST_F(SandboxShell, WritesOnlyToItsFoldersAndSeesNoSocketsOfTheSession) {
    const struct {
        const char* name;
        QString command;
        bool succeeds;
    } cases[] = {
        {"its folder", QStringLiteral("echo x > '%1/file'").arg(allowed.path()), true},
        {"another folder", QStringLiteral("echo x > '%1/file'").arg(other.path()), false},
        {"the temporary folder", QStringLiteral("echo x > /tmp/slidevane-sandbox-test-$$"), false},
        {"the home folder", QStringLiteral("echo x > \"$HOME/slidevane-sandbox-test-$$\""), false},
        {"its pipes' place is the working folder",
         QStringLiteral("test \"$(pwd)\" = '%1'").arg(allowed.path()), true},
        {"nothing under /run", QStringLiteral("test -z \"$(ls -A /run)\""), true},
        {"no capabilities", QStringLiteral("grep -q '^CapEff:[[:space:]]*0*$' /proc/self/status"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.command) == 0, c.succeeds);
    }
    // The one refused write left no file in `other`, and the allowed write landed where expected.
    EXPECT_TRUE(QFile::exists(allowed.filePath(QStringLiteral("file"))));
    EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("file"))));
}

TEST_F(SandboxShell, AFolderGivenThroughALinkIsWritable) {
    const QString link = other.filePath(QStringLiteral("link"));
    // The link lives in `other` but points at `allowed`. Given as the writable folder, it must
    // lead the write into `allowed`.
    ASSERT_TRUE(QFile::link(allowed.path(), link));
    EXPECT_EQ(run(QStringLiteral("echo x > '%1/file'").arg(link), nullptr, link), 0);
    EXPECT_TRUE(QFile::exists(allowed.filePath(QStringLiteral("file"))));
}

TEST_F(SandboxShell, HasANetworkOfItsOwn) {
    CountingHttpServer server(QByteArray("picture"));
    ASSERT_TRUE(server.listening());
    QString inside;
    // The sandbox's network namespace must differ from the test process's own.
    ASSERT_EQ(run(QStringLiteral("readlink /proc/self/ns/net"), &inside), 0);
    EXPECT_NE(inside, namespaceOf(::getpid(), "net"));
    // The machine's loopback is not the sandbox's: the server is out of reach.
    const QUrl url(server.url(QStringLiteral("/")));
    // bash's /dev/tcp tries a TCP connection to the server's port on 127.0.0.1. It must fail, and
    // the server must count no connection at all.
    EXPECT_NE(run(QStringLiteral("exec bash -c 'exec 3<>/dev/tcp/127.0.0.1/%1'").arg(url.port())),
              0);
    EXPECT_EQ(server.connections(), 0);
}

// A Unix socket that takes connections while it lives.
class ListeningSocket {
  public:
    explicit ListeningSocket(const QString& path) : path_(QFile::encodeName(path)) {
        // If bind or listen fails, the descriptor is closed and set to -1, so listening() reports
        // false.
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path_);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ListeningSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool listening() const { return fd_ >= 0; }
    // Whether this process can connect to it.
    bool connectable() const {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path_);
        const bool connected =
            ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(client);
        return connected;
    }

  private:
    // At most 107 bytes are copied, so the zero-initialised 108-byte sun_path keeps a terminating
    // zero. Longer paths are cut short.
    static sockaddr_un addressOf(const QByteArray& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.begin() + std::min<qsizetype>(path.size(), 107),
                  address.sun_path);
        return address;
    }
    QByteArray path_;
    int fd_ = -1;
};

// A socket of the session's, say, read-only in the sandbox but still taking connections.
TEST_F(SandboxShell, ConnectsToNoSocket) {
    // When wrap sets up nothing on descriptor 3, there is no connect filter to test, so the test
    // is skipped.
    if (OfficeSandbox(true)
            .wrap(QStringLiteral("/bin/true"), {}, {}, other.path())
            .descriptor3.isEmpty())
        GTEST_SKIP() << "no connect filter for this architecture";
    const QString path = other.filePath(QStringLiteral("service"));
    ListeningSocket service(path);
    ASSERT_TRUE(service.listening());
    // The socket must take a connection from this process before the sandbox is asked, so a
    // refusal below comes from the sandbox.
    ASSERT_TRUE(service.connectable());
    const QString connect = QStringLiteral(
                                "/usr/bin/python3 -c 'import socket; "
                                "socket.socket(socket.AF_UNIX).connect(\"%1\")'")
                                .arg(path);
    // Inside the sandbox, Python's connect to the socket must fail.
    EXPECT_NE(run(connect), 0);
    // The same command outside the sandbox connects.
    QProcess outside;
    outside.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), connect});
    ASSERT_TRUE(outside.waitForFinished(30000));
    // The same command run outside succeeds, so the socket itself works.
    EXPECT_EQ(outside.exitCode(), 0);
}

// Through the engine's own office: what it may write, and which network it has.
TEST(OfficeSandboxed, TheOfficeWritesOnlyToItsFoldersAndHasANetworkOfItsOwn) {
    if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot isolate a process here";
    QTemporaryDir decks;
    const QString deck =
        buildDeck(decks.path(), QStringLiteral("deck"), oneSlideDeck(), DeckFormat::Fodp);
    QTemporaryDir elsewhere;
    // The same steps run twice; each expectation depends on whether the office is sandboxed.
    for (const bool sandboxed : {true, false}) {
        SCOPED_TRACE(sandboxed ? "sandboxed" : "unsandboxed");
        MemoryClipboard clipboard;
        OfficeSettings settings;
        settings.sandbox = sandboxed;
        OfficePool host(clipboard, settings);
        const std::shared_ptr<OfficeConnection> office = host.connection();
        ASSERT_EQ(office->sandboxed(), sandboxed);
        const qint64 pid = office->processId();
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        ASSERT_TRUE(name.open(QIODevice::ReadOnly));
        // The pid must belong to soffice.bin itself, not to a wrapper around it, so its namespaces
        // are the office's.
        EXPECT_EQ(name.readAll().trimmed(), QByteArray("soffice.bin"));
        ASSERT_FALSE(namespaceOf(pid, "net").isEmpty());
        // The network and pid namespaces differ from the test's only when sandboxed.
        EXPECT_EQ(namespaceOf(pid, "net") != namespaceOf(::getpid(), "net"), sandboxed);
        EXPECT_EQ(namespaceOf(pid, "pid") != namespaceOf(::getpid(), "pid"), sandboxed);

        // The office saves a copy of the deck: only its own folder takes it when sandboxed.
        const struct {
            const char* name;
            QString path;
            bool written;
        } copies[] = {
            {"another folder", elsewhere.filePath(QStringLiteral("copy.odp")), !sandboxed},
            {"beside the deck", QDir(decks.path()).filePath(QStringLiteral("copy.odp")),
             !sandboxed},
            {"its own folder", host.renderFile() + QStringLiteral(".odp"), true},
        };
        office->call([&] {
            const css::uno::Reference<css::frame::XComponentLoader> loader(
                office->desktop(), css::uno::UNO_QUERY_THROW);
            const css::uno::Reference<css::lang::XComponent> document =
                loader->loadComponentFromURL(
                    FileUrlOf(deck), ::rtl::OUString("_blank"), 0,
                    Properties({Property("Hidden", css::uno::Any(true)),
                                Property("ReadOnly", css::uno::Any(true))}));
            ASSERT_TRUE(document.is());
            const css::uno::Reference<css::frame::XStorable> storable(document,
                                                                      css::uno::UNO_QUERY_THROW);
            for (const auto& copy : copies) {
                SCOPED_TRACE(copy.name);
                QFile::remove(copy.path);
                bool stored = true;
                // A refused store shows as a UNO exception. The size check also rules out an empty
                // file left behind.
                try {
                    storable->storeToURL(
                        FileUrlOf(copy.path),
                        Properties(
                            {Property("FilterName", css::uno::Any(::rtl::OUString("impress8")))}));
                } catch (const css::uno::Exception&) {
                    stored = false;
                }
                EXPECT_EQ(stored, copy.written);
                EXPECT_EQ(QFileInfo(copy.path).size() > 0, copy.written);
                // Each copy is removed again so the next pass starts clean.
                QFile::remove(copy.path);
            }
            // close(true) closes the document before the next pass opens it again.
            css::uno::Reference<css::util::XCloseable>(document, css::uno::UNO_QUERY_THROW)
                ->close(true);
        });
    }
}

// Every slide of the fixture decks, drawn by a sandboxed and by an unsandboxed office.
TEST(OfficeSandboxed, DrawingsAreTheSameWithAndWithoutTheSandbox) {
    if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot isolate a process here";
    QTemporaryDir decks;
    const QStringList paths =
        DeckBuilder().buildMany(decks.path(),
                                {{QStringLiteral("four-three"), deck4x3()},
                                 {QStringLiteral("wide-hidden"), deck16x9Hidden()},
                                 {QStringLiteral("master"), deckWithMaster()},
                                 {QStringLiteral("coloured-text"), deckColouredText()},
                                 {QStringLiteral("thin-lines"), deckThinLinesSmallText()}},
                                DeckFormat::Pptx);
    // Draws every slide of every deck in order, by copying it to the clipboard and reading the
    // image back, so both lists line up slide for slide.
    const auto draw = [&](bool sandboxed) {
        MemoryClipboard clipboard;
        OfficeSettings settings;
        settings.sandbox = sandboxed;
        OfficeEngine engine(clipboard, settings);
        QList<QImage> pictures;
        for (const QString& path : paths) {
            auto app = engine.createInstance();
            auto presentation = app->open(path, false, false, true);
            // Slides are numbered from 1 up to slideCount.
            for (qint16 k = 1; k <= presentation->slideCount(); ++k) {
                presentation->copySlide(k);
                pictures << clipboard.image(0);
            }
            presentation->close();
            app->quit();
        }
        return pictures;
    };
    const QList<QImage> sandboxed = draw(true);
    const QList<QImage> unsandboxed = draw(false);
    ASSERT_FALSE(sandboxed.isEmpty());
    // Both offices must give the same number of pictures, equal in size and pixel for pixel.
    ASSERT_EQ(unsandboxed.size(), sandboxed.size());
    for (qsizetype i = 0; i < sandboxed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sandboxed[i].size(), unsandboxed[i].size());
        EXPECT_TRUE(sandboxed[i] == unsandboxed[i]);
    }
}

}  // namespace
