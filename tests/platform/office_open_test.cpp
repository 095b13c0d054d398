// Every deck the user names opens: wherever it lies, sandbox or not, and whatever bytes its name
// holds. A deck the office cannot reach as it is opens from a private copy that goes with it;
// a deck that wants a password says so, whatever its format.
#include "common/failure.h"
#include "common/paths.h"
#include "platform/office/compound_file.h"
#include "platform/office/encrypted_powerpoint.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_engine.h"
#include "platform/office/office_pool.h"
#include "platform/office/office_presentation.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/uno_values.h"
#include "support/deck_fixtures.h"
#include "support/encrypted_deck.h"
#include "support/failure_of.h"
#include "support/fakes.h"
#include "support/raw_files.h"
#include "support/sandbox_shell.h"
#include "support/scratch_folder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

namespace css = ::com::sun::star;

bool exists(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// Has `office` store the flat ODF deck `source` with `filter`, encrypted with `password`, into
// `target` (a folder the office may write to); false when the office refused. The office takes
// the password of a Microsoft format only as encryption data of its own kind.
bool storeProtected(OfficeConnection& office, const QString& source, const char* filter,
                    bool microsoft, const QString& password, const QString& target) {
    bool stored = false;
    office.call([&] {
        const css::uno::Reference<css::frame::XComponentLoader> loader(office.desktop(),
                                                                       css::uno::UNO_QUERY_THROW);
        const auto load = Properties({Property("Hidden", css::uno::Any(true))});
        const css::uno::Reference<css::lang::XComponent> document =
            loader->loadComponentFromURL(FileUrlOf(source), ::rtl::OUString("_blank"), 0, load);
        if (!document.is()) return;
        const css::beans::NamedValue key[] = {
            {::rtl::OUString("CryptoType"), css::uno::Any(::rtl::OUString("Standard"))},
            {::rtl::OUString("OOXPassword"), css::uno::Any(ToOUString(password))}};
        const css::uno::Sequence<css::beans::NamedValue> encryption(key, 2);
        const auto store = Properties(
            {Property("FilterName", css::uno::Any(::rtl::OUString::createFromAscii(filter))),
             microsoft ? Property("EncryptionData", css::uno::Any(encryption))
                       : Property("Password", css::uno::Any(ToOUString(password)))});
        try {
            css::uno::Reference<css::frame::XStorable>(document, css::uno::UNO_QUERY_THROW)
                ->storeToURL(FileUrlOf(target), store);
            stored = true;
        } catch (const css::uno::Exception&) {
        }
        css::uno::Reference<css::util::XCloseable>(document, css::uno::UNO_QUERY_THROW)
            ->close(true);
    });
    return stored && QFileInfo(target).size() > 0;
}

}  // namespace

// One office host (sandboxed where this machine allows it) and the fixture decks, for the suite.
class OfficeOpen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks_ = new QTemporaryDir();
        clipboard_ = new MemoryClipboard();
        host_ = std::make_shared<OfficePool>(*clipboard_, OfficeSettings{});
        DeckBuilder builder;
        builder.build(decks_->path(), QStringLiteral("one"), oneSlideDeck(), DeckFormat::Odp);
        builder.build(decks_->path(), QStringLiteral("one"), oneSlideDeck(), DeckFormat::Pptx);
        builder.build(decks_->path(), QStringLiteral("one"), oneSlideDeck(), DeckFormat::Ppt);
    }
    static void TearDownTestSuite() {
        host_.reset();
        delete clipboard_;
        delete decks_;
    }
    static QString deck(const QString& fileName) { return QDir(decks_->path()).filePath(fileName); }

    // Opens `path` as the engine does, checks its one slide is drawn with its colours, and
    // hands back the private copy the office read (empty: none) while it was open.
    static QByteArray openAndDraw(const QString& path) {
        std::shared_ptr<OfficeConnection> office = host_->connection();
        std::shared_ptr<OfficeDocument> document = host_->openPresentation(office, true, path);
        OfficePresentation presentation(host_, document);
        const auto closing = qScopeGuard([&] { presentation.close(); });
        EXPECT_EQ(presentation.slideCount(), 1);
        presentation.copySlide(1);
        const SlideDesign slide = oneSlideDeck().slides.first();
        EXPECT_TRUE(closeColour(clipboard_->image(0).pixelColor(boxProbe(slide)), slide.boxColour));
        struct stat status {};
        if (!document->privateCopy.isEmpty()) {
            EXPECT_EQ(::lstat(document->privateCopy.constData(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode));
            EXPECT_EQ(status.st_mode & 0222, 0u) << "the private copy is not read-only";
        }
        return document->privateCopy;
    }

    static QTemporaryDir* decks_;
    static MemoryClipboard* clipboard_;
    static std::shared_ptr<OfficePool> host_;
};

QTemporaryDir* OfficeOpen::decks_ = nullptr;
MemoryClipboard* OfficeOpen::clipboard_ = nullptr;
std::shared_ptr<OfficePool> OfficeOpen::host_;

TEST_F(OfficeOpen, DecksTheSandboxHidesAreDrawnFromAPrivateCopy) {
    if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot isolate a process here";
    ASSERT_TRUE(host_->connection()->sandboxed());
    ScratchFolder shared(QByteArrayLiteral("/dev/shm"));
    ScratchFolder run(QByteArrayLiteral("/run"));
    QTemporaryDir home;
    ASSERT_TRUE(shared.valid()) << "no folder in /dev/shm";
    const QByteArray odp = ContentOf(deck(QStringLiteral("one.odp")));
    const QByteArray pptx = ContentOf(deck(QStringLiteral("one.pptx")));
    const QByteArray inShm = shared.path() + "/talk.odp";
    ASSERT_TRUE(WriteRaw(inShm, odp));
    const QByteArray atHome = PathBytes(home.path()) + "/talk.pptx";
    ASSERT_TRUE(WriteRaw(atHome, pptx));
    // A link where the sandbox shows it, to the deck it hides, and the other way round.
    const QByteArray linkToShm = PathBytes(home.path()) + "/linked.odp";
    ASSERT_EQ(::symlink(inShm.constData(), linkToShm.constData()), 0);
    const QByteArray linkHome = shared.path() + "/back.pptx";
    ASSERT_EQ(::symlink(atHome.constData(), linkHome.constData()), 0);
    const QByteArray notText = shared.path() + "/caf\xe9.pptx";
    ASSERT_TRUE(WriteRaw(notText, pptx));
    const QByteArray inRun = run.valid() ? run.path() + "/deck.pptx" : QByteArray();
    if (run.valid()) {
        ASSERT_TRUE(WriteRaw(inRun, pptx));
    }

    const struct {
        const char* name;
        QByteArray path;
        bool copied;
    } cases[] = {
        {"an ordinary folder", atHome, false},
        {"/dev/shm", inShm, true},
        {"a link to /dev/shm", linkToShm, true},
        {"a link in /dev/shm", linkHome, true},
        {"a name that is not text, in /dev/shm", notText, true},
        {"/run, outside what the sandbox shows of it", inRun, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path.isEmpty()) {
            std::cout << "[ SKIPPED ] " << c.name << ": no folder of the test's own there\n";
            continue;
        }
        const QByteArray copy = openAndDraw(PathFromBytes(c.path));
        EXPECT_EQ(!copy.isEmpty(), c.copied);
        if (copy.isEmpty()) continue;
        // The deck's extension is kept, so the office picks its filter as for the file itself.
        EXPECT_EQ(copy.mid(copy.lastIndexOf('.')), c.path.mid(c.path.lastIndexOf('.')));
        EXPECT_FALSE(exists(copy)) << "the private copy outlived the presentation";
    }
}

TEST_F(OfficeOpen, NamesThatAreNotTextOpenAndAreShownWithAReplacementCharacter) {
    // Qt's own folder classes cannot remove names that are not text.
    ScratchFolder folder(PathBytes(QDir::tempPath()));
    ASSERT_TRUE(folder.valid());
    const QByteArray root = folder.path();
    // "café" in Latin-1, in the file's name and in its folder's.
    ASSERT_EQ(::mkdir((root + "/d\xe9\x63ks").constData(), 0700), 0);
    for (const DeckFormat format : {DeckFormat::Odp, DeckFormat::Pptx, DeckFormat::Ppt}) {
        const QByteArray extension = extensionOf(format).toLatin1();
        SCOPED_TRACE(extension.toStdString());
        const QByteArray path = root + "/d\xe9\x63ks/caf\xe9" + extension;
        ASSERT_TRUE(WriteRaw(
            path, ContentOf(deck(QStringLiteral("one") + QString::fromLatin1(extension)))));
        // The office takes the name's bytes from the URL as they are: no copy is needed.
        EXPECT_TRUE(openAndDraw(PathFromBytes(path)).isEmpty());
    }

    // What cannot be opened is named as the file system has it, bytes that are not text shown
    // as U+FFFD.
    ASSERT_TRUE(WriteRaw(root + "/empty\xff.pptx", {}));
    ASSERT_EQ(::mkdir((root + "/folder\xe9.pptx").constData(), 0700), 0);
    const struct {
        QByteArray path;
        int number;
        QString description;
    } cases[] = {
        {root + "/missing\xe9.pptx", fail::FileNotFound,
         QStringLiteral("Cannot open \"missing\uFFFD.pptx\": the file was not found.")},
        {root + "/d\xe9\x63ks/gone.pptx", fail::FileNotFound,
         QStringLiteral("Cannot open \"gone.pptx\": the file was not found.")},
        {root + "/empty\xff.pptx", fail::AutomationError,
         QStringLiteral("Cannot open \"empty\uFFFD.pptx\": the file is empty.")},
        {root + "/folder\xe9.pptx", fail::PathFileAccessError,
         QStringLiteral("Cannot open \"folder\uFFFD.pptx\": it is a folder.")},
    };
    OfficeEngine engine(*clipboard_);
    auto app = engine.createInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        const Failure failure =
            FailureOf([&] { app->open(PathFromBytes(c.path), false, false, true); });
        EXPECT_EQ(failure.number(), c.number);
        EXPECT_EQ(failure.description().toStdString(), c.description.toStdString());
    }
    app->quit();
}

TEST_F(OfficeOpen, ADeckThatWantsAPasswordSaysSoAndADamagedOneIsStillDamaged) {
    QTemporaryDir folder;
    const QString source =
        buildDeck(folder.path(), QStringLiteral("plain"), oneSlideDeck(), DeckFormat::Fodp);
    const std::shared_ptr<OfficeConnection> office = host_->connection();
    // Written where even a sandboxed office may write, then moved beside the others.
    const auto protect = [&](const char* filter, bool microsoft,
                             const QString& fileName) -> QString {
        const QString written = host_->renderFile() + QStringLiteral("-") + fileName;
        const QString path = QDir(folder.path()).filePath(fileName);
        if (!storeProtected(*office, source, filter, microsoft, QStringLiteral("secret"),
                            written) ||
            !QFile::rename(written, path))
            return {};
        return path;
    };
    const QString odp = protect("impress8", false, QStringLiteral("locked.odp"));
    ASSERT_FALSE(odp.isEmpty()) << "the office did not write a deck with a password";
    // The office writes an encrypted PowerPoint file as a compound file, not as a zip.
    QString pptx = protect("Impress MS PowerPoint 2007 XML", true, QStringLiteral("locked.pptx"));
    if (!pptx.isEmpty() && !ContentOf(pptx).startsWith("\xd0\xcf\x11\xe0")) pptx.clear();
    // The same where a sandboxed office gets a copy of them.
    ScratchFolder shared(QByteArrayLiteral("/dev/shm"));
    const auto shm = [&](const QString& file) {
        if (!shared.valid()) return QString();
        const QString path =
            PathFromBytes(shared.path()) + QStringLiteral("/shm-") + QFileInfo(file).fileName();
        return WriteRaw(PathBytes(path), ContentOf(file)) ? path : QString();
    };
    const QString cut = writeTruncatedCopy(deck(QStringLiteral("one.odp")), folder.path(),
                                           QStringLiteral("cut.odp"), 0.5);
    // The office cannot write a PowerPoint 97-2003 deck with a password: the test lays one out
    // as PowerPoint does, with spoilt ones beside it that only look encrypted.
    const auto binary = [&](const QString& fileName, const EncryptedDeckShape& shape) {
        const QString path = QDir(folder.path()).filePath(fileName);
        return WriteRaw(PathBytes(path), EncryptedDeckBytes(shape)) ? path : QString();
    };
    const QString ppt = binary(QStringLiteral("locked.ppt"), {});
    // A deck the office saved (plain), and the same cut short, are no encrypted ones.
    const QString saved = deck(QStringLiteral("one.ppt"));
    EXPECT_FALSE(IsEncryptedPowerPoint(PathBytes(saved)));
    const QByteArray user =
        CompoundFile(PathBytes(saved)).read(QStringLiteral("Current User"), 12, 4);
    EXPECT_EQ(user, QByteArray("\x5f\xc0\x91\xe3", 4)) << "the office's own deck was not read";

    const QString kProtected = QStringLiteral(
        "it is protected by a password. Save a copy without the password to save its slides.");
    const struct {
        const char* name;
        QString path;
        QString reason;
    } cases[] = {
        {"ODF with a password", odp, kProtected},
        {"encrypted PowerPoint", pptx, kProtected},
        {"encrypted PowerPoint 97-2003", ppt, kProtected},
        {"encrypted PowerPoint 97-2003, in /dev/shm", shm(ppt), kProtected},
        {"PowerPoint 97-2003 marked encrypted, without a session",
         binary(QStringLiteral("marked.ppt"), {.sessionNamed = false}),
         QStringLiteral("the file is damaged or not a presentation.")},
        {"PowerPoint 97-2003 whose session is another record",
         binary(QStringLiteral("other.ppt"), {.sessionRecord = false}),
         QStringLiteral("the file is damaged or not a presentation.")},
        {"PowerPoint 97-2003 the office saved, cut short",
         writeTruncatedCopy(saved, folder.path(), QStringLiteral("cut.ppt"), 0.5),
         QStringLiteral("the file is damaged or not a presentation.")},
        {"ODF with a password, in /dev/shm", shm(odp), kProtected},
        {"a zip cut short", cut, QStringLiteral("the file is damaged or not a presentation.")},
        {"a zip cut short, in /dev/shm", shm(cut),
         QStringLiteral("the file is damaged or not a presentation.")},
        {"noise", writeRandomBytes(folder.path(), QStringLiteral("noise.pptx"), 4096, 3),
         QStringLiteral("the file is damaged or not a presentation.")},
    };
    OfficeEngine engine(*clipboard_);
    auto app = engine.createInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path.isEmpty()) {
            std::cout << "[ SKIPPED ] " << c.name << ": no such deck could be written\n";
            continue;
        }
        const Failure failure = FailureOf([&] { app->open(c.path, false, false, true); });
        EXPECT_EQ(failure.number(), fail::AutomationError);
        // The user's file, never the private copy the office may have read instead.
        EXPECT_EQ(failure.description().toStdString(),
                  QStringLiteral("Cannot open \"%1\": %2")
                      .arg(QFileInfo(c.path).fileName(), c.reason)
                      .toStdString());
    }
    // The instance goes on with the next deck.
    auto presentation = app->open(deck(QStringLiteral("one.pptx")), false, false, true);
    EXPECT_EQ(presentation->slideCount(), 1);
    presentation->close();
    app->quit();
}

TEST_F(OfficeOpen, APrivateCopyGoesWhenTheEngineEnds) {
    if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot isolate a process here";
    ScratchFolder shared(QByteArrayLiteral("/dev/shm"));
    ASSERT_TRUE(shared.valid()) << "no folder in /dev/shm";
    const QByteArray path = shared.path() + "/talk.odp";
    ASSERT_TRUE(WriteRaw(path, ContentOf(deck(QStringLiteral("one.odp")))));
    MemoryClipboard clipboard;
    auto host = std::make_shared<OfficePool>(clipboard, OfficeSettings{});
    std::shared_ptr<OfficeConnection> office = host->connection();
    const std::shared_ptr<OfficeDocument> document =
        host->openPresentation(office, true, PathFromBytes(path));
    const QByteArray copy = document->privateCopy;
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(exists(copy));
    // The presentation is still open when the engine goes.
    host->close();
    EXPECT_FALSE(exists(copy));
    EXPECT_TRUE(exists(path));
}

// Decks a job names are loaded ahead, in an office no open deck uses: the same decks open
// there, and the program takes them from there.
TEST_F(OfficeOpen, DecksLoadedAheadAreFoundAndCopiedLikeAnyOther) {
    ScratchFolder folder(PathBytes(QDir::tempPath()));
    ASSERT_TRUE(folder.valid());
    ScratchFolder shared(QByteArrayLiteral("/dev/shm"));
    ASSERT_TRUE(shared.valid()) << "no folder in /dev/shm";
    const QByteArray notText = folder.path() + "/caf\xe9.odp";
    ASSERT_TRUE(WriteRaw(notText, ContentOf(deck(QStringLiteral("one.odp")))));
    const QByteArray hidden = shared.path() + "/talk.pptx";
    ASSERT_TRUE(WriteRaw(hidden, ContentOf(deck(QStringLiteral("one.pptx")))));
    const QStringList paths{PathFromBytes(notText), PathFromBytes(hidden)};

    MemoryClipboard clipboard;
    OfficeSettings settings;
    settings.offices = 2;
    auto host = std::make_shared<OfficePool>(clipboard, settings);
    std::shared_ptr<OfficeConnection> office = host->connection();
    const bool sandboxed = office->sandboxed();
    for (const QString& path : paths) {
        SCOPED_TRACE(DisplayPath(path).toStdString());
        // One at a time, so each is loaded ahead in the running office, not in a second one
        // that may still be starting.
        host->expect({path}, 0);
        std::shared_ptr<OfficeDocument> document = host->openPresentation(office, true, path);
        // Taken from the load ahead, which hands over the drawing of its first slides.
        EXPECT_TRUE(document->drawing.valid());
        EXPECT_EQ(!document->privateCopy.isEmpty(), sandboxed && path == paths.last());
        const QByteArray copy = document->privateCopy;
        OfficePresentation presentation(host, document);
        presentation.copySlide(1);
        const SlideDesign slide = oneSlideDeck().slides.first();
        EXPECT_TRUE(closeColour(clipboard.image(0).pixelColor(boxProbe(slide)), slide.boxColour));
        presentation.close();
        EXPECT_TRUE(copy.isEmpty() || !exists(copy));
    }
    host->close();
}
