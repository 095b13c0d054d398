// An office that swells past its memory limit while it reads a deck is ended; the deck is
// reported as needing more memory than the limit allows, and the next office opens the next
// deck. Starts that fail are counted, so that the engine can stop trying. An office that ends
// during a call, by the watchdog or a crash, was ended by that call, so that what it drew for
// another deck before stands; one the pool ended (it gave way) was ended by none.
#include "common/failure.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/office_engine.h"
#include "platform/office/office_memory.h"
#include "platform/office/office_sandbox.h"
#include "platform/office/office_watchdog.h"
#include "platform/office/slide_drawing.h"
#include "support/deck_fixtures.h"
#include "support/failure_of.h"
#include "support/fakes.h"
#include "support/process_ended.h"
#include "support/spin_until.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <com/sun/star/lang/XComponent.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

#include <csignal>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
// An office that has drawn a plain deck holds about 250 MiB; the swollen deck takes it past a
// gigabyte within seconds.
constexpr std::uint64_t kLimit = 400 * kMiB;
constexpr qint64 kBlanks = qint64(160) << 20;

// Offices started as the engine starts them, one after another on one profile, each with the
// limit given.
class OfficeMemoryLimit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks_ = new QTemporaryDir;
        plain_ =
            buildDeck(decks_->path(), QStringLiteral("plain"), oneSlideDeck(), DeckFormat::Pptx);
        swollen_ = writeSwollenDeck(plain_, decks_->path(), QStringLiteral("big.pptx"), kBlanks);
    }
    static void TearDownTestSuite() {
        delete decks_;
        decks_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        program_ = FindOfficeProgram();
        ASSERT_FALSE(program_.isEmpty()) << "LibreOffice is not installed";
        local_ = BootstrapLocalUno(QFileInfo(program_).absolutePath());
    }
    void TearDown() override {
        if (const css::uno::Reference<css::lang::XComponent> local{local_, css::uno::UNO_QUERY};
            local.is())
            local->dispose();
    }

    // On the one profile the offices of this test take turns on, or on one of its own; the
    // office program unless another is named.
    std::shared_ptr<OfficeConnection> office(std::uint64_t memoryLimit, OfficeSandbox* sandbox,
                                             const QString& program = {}, bool ownProfile = false) {
        ++started_;
        const QString profile =
            ownProfile ? QStringLiteral("profile-%1").arg(started_) : QStringLiteral("profile");
        return std::make_shared<OfficeConnection>(
            local_, watchdog_,
            OfficeConnection::Options{program.isEmpty() ? program_ : program,
                                      work_.filePath(profile),
                                      work_.filePath(QStringLiteral("office-%1").arg(started_)),
                                      std::chrono::seconds(30),
                                      std::chrono::seconds(120),
                                      sandbox,
                                      {work_.path()},
                                      memoryLimit});
    }

    // Opens `path` in `office` and draws its first slide at 96 dpi.
    QImage firstSlide(const std::shared_ptr<OfficeConnection>& office, const QString& path) {
        const std::shared_ptr<OfficeDocument> document = LoadPresentation(office, path);
        const QImage picture =
            DrawSlide(*document->office, document->pages, 0, SlideSize::AtResolution(96),
                      work_.filePath(QStringLiteral("slide")), DrawingThread::Job);
        CloseDocument(*document);
        return picture;
    }

    static QTemporaryDir* decks_;
    static QString plain_;
    static QString swollen_;
    QTemporaryDir work_;
    QString program_;
    css::uno::Reference<css::uno::XComponentContext> local_;
    OfficeSandbox sandbox_{true, {}, [](const QString&) {}};
    OfficeSandbox noSandbox_{false};
    OfficeWatchdog watchdog_;
    int started_ = 0;
};

QTemporaryDir* OfficeMemoryLimit::decks_ = nullptr;
QString OfficeMemoryLimit::plain_;
QString OfficeMemoryLimit::swollen_;

TEST_F(OfficeMemoryLimit, ADeckThatSwellsTheOfficePastItsLimitEndsItAndTheNextOfficeGoesOn) {
    EXPECT_LT(QFileInfo(swollen_).size(), 2 << 20) << "the swollen deck is small on disk";
    // The office is the process started, or a few levels below it in its sandbox.
    for (OfficeSandbox* sandbox : {&sandbox_, &noSandbox_}) {
        const bool sandboxed = sandbox->active();
        SCOPED_TRACE(sandboxed ? "in the sandbox" : "without a sandbox");
        if (sandbox == &sandbox_ && !sandboxed) {
            std::cout << "[ SKIPPED ] bubblewrap cannot isolate a process here\n";
            continue;
        }
        std::shared_ptr<OfficeConnection> first = office(kLimit, sandbox);
        first->start();
        // What a plain deck needs stays well below the limit.
        EXPECT_EQ(firstSlide(first, plain_).size(), QSize(960, 720));
        const qint64 pid = first->processId();
        const std::optional<std::uint64_t> plain = OfficeMemory(static_cast<pid_t>(pid)).resident();
        ASSERT_TRUE(plain.has_value());
        std::cout << "[ MEMORY  ] the office after a plain deck: " << (*plain >> 20) << " MiB\n";
        EXPECT_LT(*plain, kLimit);

        // The file that made it swell is named, and its call ended the office.
        const std::uint64_t callsBefore = first->callsMade();
        const Failure failure = FailureOf([&] { LoadPresentation(first, swollen_); });
        EXPECT_EQ(failure.number(), fail::OutOfMemory);
        EXPECT_EQ(failure.description().toStdString(),
                  "Cannot open \"big.pptx\": it needs more memory than the limit of 400 MiB "
                  "allows.");
        EXPECT_EQ(first->memoryReason().toStdString(),
                  "it needs more memory than the limit of 400 MiB allows.");
        EXPECT_FALSE(first->isAlive());
        EXPECT_TRUE(first->endedAfterCall(callsBefore));
        // A killed process takes a moment to go on a busy machine.
        EXPECT_TRUE(spinUntil([&] { return processEnded(pid); }, 5000));
        const Failure later = FailureOf([&] { first->requireAlive(); });
        EXPECT_EQ(later.description().toStdString(),
                  "The office was ended after it needed more memory than its limit of 400 MiB.");

        // The next office, on the same profile, opens the next deck.
        std::shared_ptr<OfficeConnection> next = office(kLimit, sandbox);
        next->start();
        EXPECT_EQ(firstSlide(next, plain_).size(), QSize(960, 720));
        EXPECT_TRUE(next->memoryReason().isEmpty());
    }
}

TEST_F(OfficeMemoryLimit, AnOfficeThatEndsInACallWasEndedByItUnlessKilledFromOutside) {
    const struct {
        const char* what;
        int signal;
        bool byTheCall;
    } cases[] = {
        {"a crash", SIGSEGV, true},
        {"an abort", SIGABRT, true},
        // A user, or the system short of memory: the deck the job is at is the one it ended for.
        {"killed from outside", SIGKILL, false},
        // The pool ended it, for memory other offices need or because it stopped answering.
        {"gave way", 0, false},
    };
    for (OfficeSandbox* sandbox : {&sandbox_, &noSandbox_}) {
        SCOPED_TRACE(sandbox->active() ? "in the sandbox" : "without a sandbox");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::shared_ptr<OfficeConnection> office = this->office(kLimit, sandbox);
            try {
                office->start();
                EXPECT_EQ(firstSlide(office, plain_).size(), QSize(960, 720));
            } catch (const Failure& failure) {
                FAIL() << failure.description().toStdString();
            }
            const std::uint64_t drawn = office->callsMade();
            const auto pid = static_cast<pid_t>(office->processId());
            // The office ends while a later call waits for it.
            FailureOf([&] {
                office->call([&] {
                    if (c.signal == 0)
                        office->giveWay();
                    else
                        ::kill(pid, c.signal);
                    spinUntil([&] { return processEnded(pid); }, 10000);
                    office->desktop()->getComponents();
                });
            });
            EXPECT_FALSE(office->isAlive());
            EXPECT_EQ(office->endedAfterCall(drawn), c.byTheCall);
            EXPECT_FALSE(office->endedAfterCall(office->callsMade()));
        }
    }
}

TEST_F(OfficeMemoryLimit, AStartThatFailsSaysWhy) {
    const struct {
        const char* what;
        QString program;
        std::uint64_t limit;
        QString description;
    } cases[] = {
        {"stops at once", QStringLiteral("/bin/false"), kLimit,
         QStringLiteral("Cannot start the office: it stopped at start-up (exit code 1).")},
        {"a limit no office starts in", QString(), 24 * kMiB,
         QStringLiteral("Cannot start the office: it needs more memory than the limit of 24 MiB "
                        "allows.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An office killed while it sets up its profile may leave it half made.
        const Failure failure =
            FailureOf([&] { office(c.limit, &sandbox_, c.program, true)->start(); });
        EXPECT_EQ(failure.number(), fail::CannotCreateObject);
        EXPECT_EQ(failure.description().toStdString(), c.description.toStdString());
    }
}

TEST(OfficeMemoryLimitEngine, ADeckThatNeedsMoreMemoryIsReportedAndTheNextDeckSaves) {
    QTemporaryDir decks;
    const QString plain =
        buildDeck(decks.path(), QStringLiteral("plain"), oneSlideDeck(), DeckFormat::Pptx);
    const QString numbered =
        buildDeck(decks.path(), QStringLiteral("numbered"), manySlidesDeck(3), DeckFormat::Pptx);
    const QString swollen =
        writeSwollenDeck(plain, decks.path(), QStringLiteral("big.pptx"), kBlanks);
    // With one office, and with three, where the deck swells an office loading it ahead first;
    // and after a deck that is drawn, whose office then loads the big one while the job still
    // copies the first one's slides: only the big one is reported.
    for (const bool deckBefore : {false, true}) {
        for (const int offices : {1, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 offices, deck before: %2")
                             .arg(offices)
                             .arg(deckBefore)
                             .toStdString());
            MemoryClipboard clipboard;
            OfficeSettings settings;
            settings.memoryLimit = kLimit;
            settings.offices = offices;
            OfficeEngine engine(clipboard, settings);
            QStringList job{swollen, plain};
            if (deckBefore) job.prepend(numbered);
            // The office runs before the job announces its files, so that they are loaded ahead
            // in it whatever its start on a new profile takes.
            auto app = engine.createInstance();
            engine.expect(job, 0);
            if (deckBefore) {
                auto first = app->open(numbered, false, false, true);
                if (offices == 1) {
                    // Its slides drawn ahead, the one office loads the big deck and swells past
                    // its limit before the job copies them; the job announcing what follows
                    // again is a moment it hands out work, as each slide it copies is.
                    const QList<qint64> before = engine.officeProcessIds();
                    EXPECT_TRUE(spinUntil(
                        [&] {
                            engine.expect({swollen, plain}, 0);
                            return engine.officeProcessIds() != before;
                        },
                        60000));
                }
                for (qint16 slide = 1; slide <= 3; ++slide) {
                    first->copySlide(slide);
                    EXPECT_EQ(clipboard.image(0).size(), QSize(960, 720));
                }
                first->close();
            }
            const Failure failure = FailureOf([&] { app->open(swollen, false, false, true); });
            EXPECT_EQ(failure.number(), fail::OutOfMemory);
            EXPECT_EQ(failure.description().toStdString(),
                      "Cannot open \"big.pptx\": it needs more memory than the limit of 400 MiB "
                      "allows.");
            app->quit();

            auto next = engine.createInstance();
            auto presentation = next->open(plain, false, false, true);
            presentation->copySlide(1);
            EXPECT_EQ(clipboard.image(0).size(), QSize(960, 720));
            presentation->close();
            next->quit();
        }
    }
}

}  // namespace
