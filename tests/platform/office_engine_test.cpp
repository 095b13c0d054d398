/*
 * Runs OfficeEngine against real office processes. OfficeWarmEngine builds fixture decks in pptx,
 * odp, fodp and ppt once per suite and shares one engine and one RecordingClipboard across its
 * tests, which cover rendering, slide order, range errors, broken inputs, unusual paths, file
 * locks and instance reuse. OfficeEngineLifecycle gives each test its own engine, and its TearDown
 * waits for every office child of this process to go, so an office left running fails the test
 * that left it. Faults come from SIGSTOP and SIGKILL sent to the office's process id, or from
 * small shell scripts that never answer. Every copied slide reaches the test through the
 * clipboard's setImage, where its pixels are checked.
 */
#include "platform/office/office_engine.h"
#include "common/failure.h"
#include "platform/clipboard.h"
#include "platform/office/office_application.h"
#include "support/deck_fixtures.h"
#include "support/failure_of.h"
#include "support/process_ended.h"
#include "support/spin_until.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using slidevane::testing::FailureOf;
using slidevane::testing::ProcessIds;
using slidevane::testing::spinUntil;

namespace {

// Keeps the last image set and counts how many were set. The qint32 argument of image() is
// ignored.
class RecordingClipboard : public Clipboard {
  public:
    void setImage(const QImage& image) override {
        picture = image;
        ++copies;
    }
    QImage image(qint32) override {
        // Throws InvalidProcedureCall until something has been copied, so a read before any copy
        // fails the way an empty clipboard would.
        if (picture.isNull()) throw Failure(fail::InvalidProcedureCall);
        return picture;
    }
    QImage picture;
    int copies = 0;
};

// A pid of 0 or below answers false at once, so an engine reporting 0 for "no office" never leads
// to reading /proc/0. A pid whose status file cannot be opened counts as gone.
bool processExists(qint64 pid) {
    if (pid <= 0) return false;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    // A zombie has ended; only its parent's bookkeeping remains.
    return !status.readAll().contains("State:\tZ");
}

// Office processes that are children of this test program.
QList<qint64> ownOfficeChildren() {
    // Keeps a process only if its name is soffice.bin, it is not a zombie, and its parent is this
    // test program. The trailing newline after the PPid stops a parent id of 12 from matching a
    // line reading 123.
    QList<qint64> children;
    for (const qint64 pid : ProcessIds()) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = status.readAll();
        if (text.contains("Name:\tsoffice.bin") && !text.contains("State:\tZ") &&
            text.contains(QByteArray("PPid:\t") + QByteArray::number(::getpid()) + '\n'))
            children << pid;
    }
    return children;
}

// Gives the SHA-256 digest of the whole file, or an empty array when the file cannot be opened.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Opens `path` in a new instance, checks every slide's size and colours against `design`.
void expectDeckRendersAsDesigned(PresentationEngine& engine, RecordingClipboard& clipboard,
                                 const QString& path, const DeckDesign& design, QSize pixels) {
    // Slide k, counted from 1, is compared with design.slides[k - 1]. Two probe pixels, one in the
    // box and one in the background, are checked with closeColour's tolerance rather than exact
    // equality. The ASSERTs return only from this helper, so the calling test goes on to its next
    // case.
    auto app = engine.createInstance();
    auto presentation = app->open(path, false, false, true);
    ASSERT_EQ(presentation->slideCount(), design.slides.size());
    for (qint16 k = 1; k <= presentation->slideCount(); ++k) {
        SCOPED_TRACE(QStringLiteral("slide %1").arg(k).toStdString());
        presentation->copySlide(k);
        const QImage& picture = clipboard.picture;
        ASSERT_EQ(picture.size(), pixels);
        EXPECT_FALSE(picture.hasAlphaChannel());
        const SlideDesign& slide = design.slides[k - 1];
        const QColor box = picture.pixelColor(boxProbe(slide));
        EXPECT_TRUE(closeColour(box, slide.boxColour))
            << box.name().toStdString() << " instead of " << slide.boxColour.name().toStdString();
        const QColor background = picture.pixelColor(backgroundProbe(design, slide));
        EXPECT_TRUE(closeColour(background, slide.background))
            << background.name().toStdString() << " instead of "
            << slide.background.name().toStdString();
    }
    presentation->close();
    app->quit();
}

}  // namespace

// One warm engine and one set of fixture decks for the rendering and input tests.
class OfficeWarmEngine : public ::testing::Test {
  protected:
    // Builds the decks once for the whole suite into one temporary folder and creates the single
    // shared engine. All three objects are created with new here and deleted in TearDownTestSuite.
    static void SetUpTestSuite() {
        decks_ = new QTemporaryDir();
        clipboard_ = new RecordingClipboard();
        engine_ = new slidevane::OfficeEngine(*clipboard_);
        DeckBuilder builder;
        const QString folder = decks_->path();
        // Four-three and wide are built as pptx and odp, and four-three also as fodp and ppt; one
        // and none are pptx only. The tests look the files up by base name plus extension.
        builder.buildMany(folder,
                          {{QStringLiteral("four-three"), deck4x3()},
                           {QStringLiteral("wide"), deck16x9Hidden()},
                           {QStringLiteral("one"), oneSlideDeck()},
                           {QStringLiteral("none"), deckWithoutSlides()}},
                          DeckFormat::Pptx);
        builder.buildMany(
            folder,
            {{QStringLiteral("four-three"), deck4x3()}, {QStringLiteral("wide"), deck16x9Hidden()}},
            DeckFormat::Odp);
        builder.build(folder, QStringLiteral("four-three"), deck4x3(), DeckFormat::Fodp);
        builder.build(folder, QStringLiteral("four-three"), deck4x3(), DeckFormat::Ppt);
    }
    static void TearDownTestSuite() {
        // The engine is deleted before the clipboard it was built with, so the clipboard outlives
        // it.
        delete engine_;
        delete clipboard_;
        delete decks_;
    }
    static QString deck(const QString& fileName) { return QDir(decks_->path()).filePath(fileName); }

    static QTemporaryDir* decks_;
    static RecordingClipboard* clipboard_;
    static slidevane::OfficeEngine* engine_;
};

QTemporaryDir* OfficeWarmEngine::decks_ = nullptr;
RecordingClipboard* OfficeWarmEngine::clipboard_ = nullptr;
slidevane::OfficeEngine* OfficeWarmEngine::engine_ = nullptr;

TEST_F(OfficeWarmEngine, InstancesAnswerTheGenuineNameAndKeepVisibility) {
    auto app = engine_->createInstance();
    EXPECT_EQ(app->name(), QStringLiteral("Microsoft PowerPoint"));
    // The dynamic_cast fails the test if the instance is not an OfficeApplication, since visible()
    // is read through that type.
    const auto* office = dynamic_cast<const slidevane::OfficeApplication*>(app.get());
    ASSERT_NE(office, nullptr);
    // A new instance starts hidden, and setVisible must work in both directions.
    EXPECT_FALSE(office->visible());
    app->setVisible(true);
    EXPECT_TRUE(office->visible());
    app->setVisible(false);
    EXPECT_FALSE(office->visible());
    app->quit();
}

TEST_F(OfficeWarmEngine, RendersEverySlideAtScreenResolutionWithItsColours) {
    struct Case {
        const char* file;
        DeckDesign design;
        QSize pixels;
    };
    // Width is always 960. A 4:3 deck gives 960 × 3 / 4 = 720 rows, and a 16:9 deck gives 960 × 9
    // / 16 = 540.
    const Case cases[] = {
        {"four-three.pptx", deck4x3(), {960, 720}},
        {"four-three.odp", deck4x3(), {960, 720}},
        {"four-three.fodp", deck4x3(), {960, 720}},
        {"four-three.ppt", deck4x3(), {960, 720}},
        // The third slide is hidden: counted and drawn all the same.
        {"wide.pptx", deck16x9Hidden(), {960, 540}},
        {"wide.odp", deck16x9Hidden(), {960, 540}},
        {"one.pptx", oneSlideDeck(), {960, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        expectDeckRendersAsDesigned(*engine_, *clipboard_, deck(QString::fromLatin1(c.file)),
                                    c.design, c.pixels);
    }
}

TEST_F(OfficeWarmEngine, CopiesInAnyOrderGiveTheSlideAsked) {
    // Slides drawn ahead for an in-order export must never stand in for another slide.
    const DeckDesign design = deck16x9Hidden();
    auto app = engine_->createInstance();
    auto presentation = app->open(deck(QStringLiteral("wide.pptx")), false, false, true);
    // The order jumps backward, repeats slide 1 twice in a row and revisits every slide. A slide
    // drawn ahead but kept under the wrong number would show another slide's colours at the
    // probes.
    for (const qint16 number : {1, 2, 4, 3, 1, 1, 2, 3, 4, 2}) {
        SCOPED_TRACE(number);
        presentation->copySlide(number);
        const SlideDesign& slide = design.slides[number - 1];
        EXPECT_TRUE(closeColour(clipboard_->picture.pixelColor(boxProbe(slide)), slide.boxColour));
        EXPECT_TRUE(closeColour(clipboard_->picture.pixelColor(backgroundProbe(design, slide)),
                                slide.background));
    }
    presentation->close();
    app->quit();
}

TEST_F(OfficeWarmEngine, DoesNotDrawThePromptsOfEmptyPlaceholders) {
    auto app = engine_->createInstance();
    auto presentation = app->open(deck(QStringLiteral("four-three.pptx")), false, false, true);
    presentation->copySlide(2);
    const SlideDesign slide = deck4x3().slides[1];
    ASSERT_FALSE(slide.emptyTitlePlaceholder.isEmpty());
    // The placeholder's inner area, clear of the body text below it.
    const QRect area(toPixels(slide.emptyTitlePlaceholder.topLeft() + QPointF(0.1, 0.05)),
                     toPixels(slide.emptyTitlePlaceholder.bottomRight() - QPointF(0.1, 0.1)));
    // The area is the placeholder inset by 0.1 on the left, right and bottom and 0.05 at the top,
    // in slide units, before toPixels. Each pixel in it that differs from the background counts as
    // foreign, so any prompt text drawn there makes the count nonzero.
    int foreign = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!closeColour(clipboard_->picture.pixelColor(x, y), slide.background)) ++foreign;
    EXPECT_EQ(foreign, 0);
    presentation->close();
    app->quit();
}

TEST_F(OfficeWarmEngine, ADeckWithoutSlidesOpensAndCountsWhatTheOfficeMadeOfIt) {
    // The office always keeps at least one page in a presentation, so the converted deck
    // holds one empty slide; its count must still be read without failing.
    auto app = engine_->createInstance();
    auto presentation = app->open(deck(QStringLiteral("none.pptx")), false, false, true);
    EXPECT_EQ(presentation->slideCount(), 1);
    presentation->close();
    app->quit();
}

TEST_F(OfficeWarmEngine, CopyingASlideOutsideTheDeckFailsAndLeavesTheClipboard) {
    auto app = engine_->createInstance();
    auto presentation = app->open(deck(QStringLiteral("wide.pptx")), false, false, true);
    presentation->copySlide(1);
    const int copies = clipboard_->copies;
    // Tries 0, -1, 5 (one past the four slides) and both ends of qint16's range. Each must fail
    // with SubscriptOutOfRange and a description.
    for (const qint16 number : {qint16(0), qint16(-1), qint16(5), qint16(32767), qint16(-32768)}) {
        SCOPED_TRACE(number);
        const Failure failure = FailureOf([&] { presentation->copySlide(number); });
        EXPECT_EQ(failure.number(), fail::SubscriptOutOfRange);
        EXPECT_FALSE(failure.description().isEmpty());
    }
    // The copy count stays the same, so no failed copy touched the clipboard.
    EXPECT_EQ(clipboard_->copies, copies);
    presentation->copySlide(4);  // still usable
    presentation->close();
    app->quit();
}

TEST_F(OfficeWarmEngine, BrokenInputsFailWithADescriptionAndTheInstanceGoesOn) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    QDir(folder).mkdir(QStringLiteral("folder.pptx"));
    struct Case {
        const char* what;
        QString path;
        int number;
    };
    // Missing files and an empty path give FileNotFound, and a folder named like a deck gives
    // PathFileAccessError. Anything that exists but cannot be read as a presentation gives
    // AutomationError. The random-bytes seeds 7 and 9 are fixed so the same bytes come back on
    // every run.
    const Case cases[] = {
        {"missing", QDir(folder).filePath(QStringLiteral("missing.pptx")), fail::FileNotFound},
        {"empty path", QString(), fail::FileNotFound},
        {"zero bytes", writeZeroByteFile(folder, QStringLiteral("empty.pptx")),
         fail::AutomationError},
        {"random bytes", writeRandomBytes(folder, QStringLiteral("noise.pptx"), 65536, 7),
         fail::AutomationError},
        {"random bytes as odp", writeRandomBytes(folder, QStringLiteral("noise.odp"), 4096, 9),
         fail::AutomationError},
        {"truncated zip",
         writeTruncatedCopy(deck(QStringLiteral("four-three.pptx")), folder,
                            QStringLiteral("cut.pptx"), 0.6),
         fail::AutomationError},
        {"truncated odp",
         writeTruncatedCopy(deck(QStringLiteral("four-three.odp")), folder,
                            QStringLiteral("cut.odp"), 0.5),
         fail::AutomationError},
        {"text named pptx",
         writeTextFile(folder, QStringLiteral("notes.pptx"),
                       QStringLiteral("Just some notes,\nnot a presentation.\n")),
         fail::AutomationError},
        {"folder", QDir(folder).filePath(QStringLiteral("folder.pptx")), fail::PathFileAccessError},
    };
    auto app = engine_->createInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Failure failure = FailureOf([&] { app->open(c.path, false, false, true); });
        EXPECT_EQ(failure.number(), c.number);
        EXPECT_FALSE(failure.description().isEmpty());
    }
    // The same instance then opens a good deck, which shows that the failed opens left it usable.
    auto presentation = app->open(deck(QStringLiteral("one.pptx")), false, false, true);
    EXPECT_EQ(presentation->slideCount(), 1);
    presentation->close();
    app->quit();
}

TEST_F(OfficeWarmEngine, OpensPathsWithUnusualCharacters) {
    QTemporaryDir dir;
    // The names hold blanks, both kinds of quote, hashes, a percent sign and a literal %20 that
    // would name another file if decoded, Greek and Chinese, a leading dash that could read as an
    // option, and a semicolon, comma and question mark.
    const QString names[] = {
        QStringLiteral("with blanks/my deck.pptx"),
        QStringLiteral("quote\"s and 'apostrophes'/it's \"quoted\".pptx"),
        QStringLiteral("hash#tag/#1 deck#.pptx"),
        QStringLiteral("per%cent/100% sure %20.pptx"),
        QStringLiteral("Ελληνικά/διαφάνειες.pptx"),
        QStringLiteral("中文目录/演示文稿.pptx"),
        QStringLiteral("-dash/-o.pptx"),
        QStringLiteral("semi;colon,comma/a;b,c?.pptx"),
    };
    const QString source = deck(QStringLiteral("one.pptx"));
    const SlideDesign slide = oneSlideDeck().slides.first();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(dir.path()).filePath(name);
        // Each name has a folder part, which is created before the deck is copied in.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(QFile::copy(source, path));
        auto app = engine_->createInstance();
        auto presentation = app->open(path, false, false, true);
        EXPECT_EQ(presentation->slideCount(), 1);
        presentation->copySlide(1);
        EXPECT_TRUE(closeColour(clipboard_->picture.pixelColor(boxProbe(slide)), slide.boxColour));
        presentation->close();
        app->quit();
    }
}

TEST_F(OfficeWarmEngine, LeavesTheUsersFileUnlockedAndUnchanged) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("talk.pptx"));
    ASSERT_TRUE(QFile::copy(deck(QStringLiteral("four-three.pptx")), path));
    const QByteArray hash = fileHash(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    // Hidden entries are included, so a dot-named file appearing beside the deck would show up as
    // a difference.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    auto app = engine_->createInstance();
    auto presentation = app->open(path, false, false, true);
    presentation->copySlide(1);
    // While it is open, no lock file appears beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              before);
    presentation->close();
    app->quit();

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              before);
    // The same digest and modification time show that opening and copying a slide neither wrote to
    // the file nor touched it.
    EXPECT_EQ(fileHash(path), hash);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST_F(OfficeWarmEngine, ClosedPresentationsAndQuitInstancesRefuseFurtherWork) {
    auto app = engine_->createInstance();
    auto presentation = app->open(deck(QStringLiteral("one.pptx")), false, false, true);
    presentation->close();
    EXPECT_FALSE(FailureOf([&] { presentation->copySlide(1); }).description().isEmpty());
    EXPECT_FALSE(FailureOf([&] { presentation->slideCount(); }).description().isEmpty());
    presentation->close();  // closing twice does no harm
    app->quit();
    // After quit, the instance refuses to open and gives a description rather than starting over.
    EXPECT_FALSE(FailureOf([&] { app->open(deck(QStringLiteral("one.pptx")), false, false, true); })
                     .description()
                     .isEmpty());
}

TEST_F(OfficeWarmEngine, InstancesInTurnShareOneWarmOffice) {
    qint64 office = 0;
    for (int round = 0; round < 3; ++round) {
        auto app = engine_->createInstance();
        // The process id is taken once, after the first instance exists. All three rounds must see
        // that same process, so quitting an instance does not end the shared office.
        if (round == 0) office = engine_->officeProcessId();
        EXPECT_EQ(engine_->officeProcessId(), office);
        auto presentation = app->open(deck(QStringLiteral("one.pptx")), false, false, true);
        presentation->copySlide(1);
        presentation->close();
        app->quit();
    }
    EXPECT_NE(office, 0);
}

TEST_F(OfficeWarmEngine, AnInstanceReleasedWithoutQuitClosesWhatItOpened) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("left-open.pptx"));
    ASSERT_TRUE(QFile::copy(deck(QStringLiteral("one.pptx")), path));
    {
        auto app = engine_->createInstance();
        auto presentation = app->open(path, false, false, true);
        // The presentation is released without close, and the instance is released without quit
        // when the block ends.
        presentation.reset();
    }
    // The file can be replaced and opened again: nothing holds it.
    ASSERT_TRUE(QFile::remove(path));
    // The replacement deck has four slides where the old one had one, so a count of 4 shows the
    // office read the new file rather than anything it kept of the old one.
    ASSERT_TRUE(QFile::copy(deck(QStringLiteral("wide.pptx")), path));
    auto app = engine_->createInstance();
    EXPECT_EQ(app->open(path, false, false, true)->slideCount(), 4);
    app->quit();
}

// Engines of their own: starting, failing, hanging and ending offices.
class OfficeEngineLifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test builds its own one-slide deck in its own temporary folder.
        deck_ = buildDeck(decks_.path(), QStringLiteral("one"), oneSlideDeck(), DeckFormat::Pptx);
    }
    void TearDown() override {
        // Gives the offices up to 10000 ms to go. An office child still running after that fails
        // the test that left it.
        EXPECT_TRUE(spinUntil([] { return ownOfficeChildren().isEmpty(); }, 10000));
    }

    // Opens the one-slide deck and copies its slide.
    static void exportOnce(PresentationEngine& engine, const QString& path) {
        auto app = engine.createInstance();
        auto presentation = app->open(path, false, false, true);
        presentation->copySlide(1);
        presentation->close();
        app->quit();
    }

    QTemporaryDir decks_;
    QString deck_;
    RecordingClipboard clipboard_;
};

TEST(OfficeEngineSignals, AWriteToAnOfficeThatDiedFailsInsteadOfEndingTheProgram) {
    PrivateClipboard clipboard;
    // The engine is constructed before the write, so whatever signal handling it sets up is in
    // place when the check runs.
    OfficeEngine engine(clipboard);
    // The office's end of its pipe gone, as when it is killed in the middle of a call.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::close(ends[1]);
    const char byte = 0;
    // If SIGPIPE were neither ignored nor handled, this write would end the test program instead
    // of returning -1 with EPIPE.
    EXPECT_EQ(::write(ends[0], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[0]);
}

TEST_F(OfficeEngineLifecycle, CreatingFailsWithADescriptionWhenTheOfficeCannotStart) {
    QTemporaryDir dir;
    const QString silent = QDir(dir.path()).filePath(QStringLiteral("silent-office"));
    // The script runs for 30 seconds without ever answering, well past the 1.5-second start limit.
    // The permissions below let its owner run it.
    writeTextFile(dir.path(), QStringLiteral("silent-office"),
                  QStringLiteral("#!/bin/sh\nexec sleep 30\n"));
    QFile::setPermissions(silent,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    struct Case {
        const char* what;
        QString program;
    };
    // Covers a program that does not exist, one that exits at once, and one that runs but stays
    // silent.
    const Case cases[] = {
        {"not installed", QStringLiteral("/nonexistent/libreoffice/program/soffice.bin")},
        {"stops at once", QStringLiteral("/bin/false")},
        {"never answers", silent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfficeSettings settings;
        settings.program = c.program;
        settings.startTimeout = std::chrono::milliseconds(1500);
        slidevane::OfficeEngine engine(clipboard_, settings);
        const Failure failure = FailureOf([&] { engine.createInstance(); });
        EXPECT_EQ(failure.number(), fail::CannotCreateObject);
        EXPECT_FALSE(failure.description().isEmpty());
        // After a failed start the engine reports 0, so no dead process id is kept.
        EXPECT_EQ(engine.officeProcessId(), 0);
    }
}

TEST_F(OfficeEngineLifecycle, AfterTwoFailedStartsInARowTheJobsFilesFailAtOnce) {
    QTemporaryDir dir;
    const QString starts = QDir(dir.path()).filePath(QStringLiteral("starts"));
    const QString silent = QDir(dir.path()).filePath(QStringLiteral("silent-office"));
    // The script appends one line to `starts` on each run, so startsMade counts the starts by
    // their newlines.
    writeTextFile(dir.path(), QStringLiteral("silent-office"),
                  QStringLiteral("#!/bin/sh\necho started >> '%1'\nexec sleep 30\n").arg(starts));
    QFile::setPermissions(silent,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto startsMade = [&] {
        QFile file(starts);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    OfficeSettings settings;
    settings.program = silent;
    settings.sandbox = false;  // the log is written outside the office's folders
    settings.offices = 1;
    settings.startTimeout = std::chrono::milliseconds(1000);
    slidevane::OfficeEngine engine(clipboard_, settings);
    const QStringList files{deck_, deck_, deck_, deck_, deck_};
    // Announces five files for the job, so the engine knows how many instances the job may still
    // ask for.
    engine.expect(files, 0);
    QStringList reports;
    qsizetype afterTwo = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        reports << FailureOf([&] { engine.createInstance(); }).description();
        // The start count is taken after the second file fails. The later files must fail without
        // adding to it.
        if (i == 1) afterTwo = startsMade();
    }
    // One report for every file, the same each time, and no office started after the second
    // failed start (one start tries the kept profile, that profile set up anew, and a fresh one).
    EXPECT_EQ(reports.size(), files.size());
    // filter keeps every report that contains the first report's text, so all five must match it.
    EXPECT_EQ(reports.filter(reports.first()).size(), files.size());
    EXPECT_GT(afterTwo, 0);
    EXPECT_EQ(startsMade(), afterTwo);

    // The next job tries again.
    engine.expect(files, 0);
    EXPECT_FALSE(FailureOf([&] { engine.createInstance(); }).description().isEmpty());
    EXPECT_GT(startsMade(), afterTwo);
}

TEST_F(OfficeEngineLifecycle, AnOfficeThatStopsAnsweringIsEndedAndReplaced) {
    OfficeSettings settings;
    // A 3-second call limit. SIGSTOP freezes the office without ending it, so only the watchdog
    // can notice that the call hangs.
    settings.callTimeout = std::chrono::seconds(3);
    slidevane::OfficeEngine engine(clipboard_, settings);
    auto app = engine.createInstance();
    const qint64 stuck = engine.officeProcessId();
    ASSERT_NE(stuck, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(stuck), SIGSTOP), 0);

    const Failure failure = FailureOf([&] { app->open(deck_, false, false, true); });
    EXPECT_EQ(failure.number(), fail::AutomationError);
    EXPECT_TRUE(failure.description().contains(QStringLiteral("did not answer")))
        << failure.description().toStdString();
    // A killed process takes a moment to go on a busy machine.
    EXPECT_TRUE(spinUntil([&] { return !processExists(stuck); }, 5000));
    app->quit();

    // The next instance must run on a new process and still render the slide at 960 × 720.
    auto next = engine.createInstance();
    EXPECT_NE(engine.officeProcessId(), stuck);
    auto presentation = next->open(deck_, false, false, true);
    presentation->copySlide(1);
    EXPECT_EQ(clipboard_.picture.size(), QSize(960, 720));
    presentation->close();
    next->quit();
}

TEST_F(OfficeEngineLifecycle, AnOfficeThatStopsWhileDrawingAheadIsEndedToo) {
    OfficeSettings settings;
    settings.callTimeout = std::chrono::seconds(3);
    slidevane::OfficeEngine engine(clipboard_, settings);
    const QString wide =
        buildDeck(decks_.path(), QStringLiteral("wide"), deck16x9Hidden(), DeckFormat::Pptx);
    auto app = engine.createInstance();
    auto presentation = app->open(wide, false, false, true);
    presentation->copySlide(1);  // the second slide is being drawn ahead, or is drawn
    const qint64 stuck = engine.officeProcessId();
    ASSERT_EQ(::kill(static_cast<pid_t>(stuck), SIGSTOP), 0);

    // Slides 3 and 2 both fail with AutomationError, whichever of them had been drawn ahead.
    // exportOnce at the end shows the engine recovers with a new office.
    for (const qint16 number : {qint16(3), qint16(2)}) {
        SCOPED_TRACE(number);
        const Failure failure = FailureOf([&] { presentation->copySlide(number); });
        EXPECT_EQ(failure.number(), fail::AutomationError);
        EXPECT_FALSE(failure.description().isEmpty());
    }
    // A killed process takes a moment to go on a busy machine.
    EXPECT_TRUE(spinUntil([&] { return !processExists(stuck); }, 5000));
    presentation->close();
    app->quit();
    exportOnce(engine, deck_);
}

TEST_F(OfficeEngineLifecycle, TwoEnginesWithOneKeptProfileBothWork) {
    QTemporaryDir cache;
    OfficeSettings settings;
    // The kept profile sits in a temporary folder, so the test never touches a real cached
    // profile.
    settings.keptProfile = cache.filePath(QStringLiteral("office-profile"));
    // The first engine takes the kept profile; the second, finding it in use, a temporary one.
    slidevane::OfficeEngine first(clipboard_, settings);
    slidevane::OfficeEngine second(clipboard_, settings);
    exportOnce(first, deck_);
    exportOnce(second, deck_);
    // Different process ids show that each engine runs its own office rather than sharing one.
    EXPECT_NE(first.officeProcessId(), second.officeProcessId());
    // Shutting the office down must leave the kept profile folder in place for the next start.
    first.shutdownOffice();
    // Kept: the next start finds it set up.
    EXPECT_TRUE(QFileInfo(settings.keptProfile).isDir());
    exportOnce(first, deck_);
}

TEST_F(OfficeEngineLifecycle, AnOfficeKilledBetweenFilesIsReplaced) {
    slidevane::OfficeEngine engine(clipboard_);
    exportOnce(engine, deck_);
    const qint64 killed = engine.officeProcessId();
    ASSERT_NE(killed, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
    // Gone for good: every thread has ended, not only the main one.
    ASSERT_TRUE(spinUntil([&] { return engine.officeProcessId() != killed; }, 5000));

    exportOnce(engine, deck_);
    EXPECT_NE(engine.officeProcessId(), killed);
    EXPECT_NE(engine.officeProcessId(), 0);
}

TEST_F(OfficeEngineLifecycle, AnOfficeKilledDuringAFileFailsTheCallsThenTheNextFileWorks) {
    slidevane::OfficeEngine engine(clipboard_);
    auto app = engine.createInstance();
    auto presentation = app->open(deck_, false, false, true);
    const qint64 killed = engine.officeProcessId();
    ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
    // Waits until the process is gone, so the copy meets an office that has already ended rather
    // than one still dying.
    ASSERT_TRUE(spinUntil([&] { return !processExists(killed); }, 5000));

    const Failure failure = FailureOf([&] { presentation->copySlide(1); });
    EXPECT_EQ(failure.number(), fail::AutomationError);
    EXPECT_FALSE(failure.description().isEmpty());
    presentation->close();
    app->quit();

    exportOnce(engine, deck_);
}

TEST_F(OfficeEngineLifecycle, NoOfficeOutlivesTheEngine) {
    qint64 office = 0;
    {
        slidevane::OfficeEngine engine(clipboard_);
        auto app = engine.createInstance();
        auto presentation = app->open(deck_, false, false, true);
        presentation->copySlide(1);
        office = engine.officeProcessId();
        ASSERT_TRUE(processExists(office));
        presentation->close();
        app->quit();
    }
    // A killed process takes a moment to go on a busy machine.
    EXPECT_TRUE(spinUntil([&] { return !processExists(office); }, 5000));
    // Once the engine is destroyed, no office child of this process may remain.
    EXPECT_TRUE(ownOfficeChildren().isEmpty());
}

TEST_F(OfficeEngineLifecycle, InstancesThatOutliveTheEngineFailCleanly) {
    // Declared outside the block so the instance and the presentation outlive the engine made
    // inside it.
    std::unique_ptr<PresentationApplication> app;
    std::unique_ptr<Presentation> presentation;
    qint64 office = 0;
    {
        slidevane::OfficeEngine engine(clipboard_);
        app = engine.createInstance();
        presentation = app->open(deck_, false, false, true);
        office = engine.officeProcessId();
    }
    // A killed process takes a moment to go on a busy machine.
    EXPECT_TRUE(spinUntil([&] { return !processExists(office); }, 5000));
    // Calls after the engine is gone must fail with a description rather than crash. close and
    // quit below are called unguarded, so a throw from either fails the test.
    EXPECT_FALSE(FailureOf([&] { presentation->copySlide(1); }).description().isEmpty());
    EXPECT_FALSE(FailureOf([&] { app->open(deck_, false, false, true); }).description().isEmpty());
    presentation->close();
    app->quit();
}

TEST_F(OfficeEngineLifecycle, AProbeReleasedWithoutQuitLeavesNoOfficeBehind) {
    OfficeSettings settings;
    // A 300 ms idle limit. An instance released at once without quit must still leave the office
    // to end by itself within 15 seconds, after which the engine reports 0.
    settings.idleShutdown = std::chrono::milliseconds(300);
    slidevane::OfficeEngine engine(clipboard_, settings);
    engine.createInstance().reset();
    const qint64 office = engine.officeProcessId();
    ASSERT_NE(office, 0);
    EXPECT_TRUE(spinUntil([&] { return !processExists(office); }, 15000));
    EXPECT_EQ(engine.officeProcessId(), 0);
    // And the next instance starts a fresh one.
    exportOnce(engine, deck_);
}

// Attaching to an office the user runs: the program's offices are private, so there is never
// one of the user's that a job could disturb.
TEST(OfficeAttach, FindsNoneWhileTheProgramAndTheUserRunOffices) {
    // The test needs an installed office program to stand for a user's own office.
    const QString program = FindOfficeProgram();
    ASSERT_FALSE(program.isEmpty());
    QTemporaryDir profile;
    qint64 pid = 0;
    QProcess office;
    office.setProgram(program);
    // Runs headless with its own profile, passed as a fully encoded file URL, so it shares nothing
    // with the engine's offices.
    office.setArguments({QStringLiteral("-env:UserInstallation=") +
                             QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"),
                         QStringLiteral("--nologo")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    office.setProcessEnvironment(env);
    office.setStandardOutputFile(QProcess::nullDevice());
    office.setStandardErrorFile(QProcess::nullDevice());
    // A user's office has a profile that is set up already; on a new one the office ends
    // itself once to restart, and would seem to have been ended by the program.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Up to three set-up runs, each allowed 120 seconds, stopping at the first one that exits
        // normally with code 0.
        QProcess setUp;
        setUp.setProgram(program);
        // arguments() returns a copy, so appending here leaves the detached office's own arguments
        // without the terminate flag.
        setUp.setArguments(office.arguments() << QStringLiteral("--terminate_after_init"));
        setUp.setProcessEnvironment(env);
        setUp.start();
        ASSERT_TRUE(setUp.waitForFinished(120000));
        if (setUp.exitStatus() == QProcess::NormalExit && setUp.exitCode() == 0) break;
    }
    // Detached, as a user's own office is no child of the program.
    ASSERT_TRUE(office.startDetached(&pid));
    // Kills the detached office with SIGKILL however the test leaves, including through a failed
    // ASSERT.
    const auto stopOffice = qScopeGuard([&] { ::kill(static_cast<pid_t>(pid), SIGKILL); });

    RecordingClipboard clipboard;
    slidevane::OfficeEngine engine(clipboard);
    ASSERT_TRUE(spinUntil([&] { return processExists(pid); }, 20000));
    // The engine's own office is started first, so both offices are running when attachRunning is
    // tried.
    auto own = engine.createInstance();
    ASSERT_GT(engine.officeProcessId(), 0);
    // attachRunning must fail with CannotCreateObject even though the user's office is running.
    const Failure failure = FailureOf([&] { engine.attachRunning(); });
    EXPECT_EQ(failure.number(), fail::CannotCreateObject);
    EXPECT_FALSE(failure.description().isEmpty());
    own->quit();
    own.reset();
    // The user's office must still be running after the engine's own instance has quit and been
    // released.
    EXPECT_TRUE(processExists(pid));
}
