// A save job with more offices than cores, loading the next decks ahead, writes exactly what a
// job with one office writes: the same images byte for byte, the same reports in the same order,
// for every save option, also around a damaged deck and offices killed in the middle of the job.
// Under a memory limit for all offices together, offices that load ahead give way and the job
// still writes what one office writes; an office stopped while it holds decks loaded ahead costs
// the job seconds, not the call timeout.
#include "export/save_options.h"
#include "platform/office/office_memory.h"
#include "platform/office/office_settings.h"
#include "platform/office/running_offices.h"
#include "support/deck_fixtures.h"
#include "support/killed_office_job.h"
#include "support/suite_decks.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <optional>
#include <thread>

#include <unistd.h>
#include <csignal>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// Each box as its first line and the line it names.
QStringList brief(const QStringList& reports) {
    QStringList shortened;
    for (const QString& report : reports) {
        const qsizetype at = report.indexOf(QStringLiteral(" at line "));
        shortened << report.section(QLatin1Char('\n'), 0, 0).trimmed() +
                         (at < 0 ? QString() : QStringLiteral(" @") + report.mid(at + 9, 3));
    }
    return shortened;
}

// Reads the resident memory of this program's offices together every few milliseconds while it
// lives, and keeps the most.
class OfficeMemorySampler {
  public:
    OfficeMemorySampler()
        : thread_([this] {
              while (!stop_) {
                  std::uint64_t total = 0;
                  for (const qint64 pid : FindProcessesBelow(QStringLiteral("/proc"), ::getpid())) {
                      // Each office once, not again below its sandbox's processes.
                      OfficeMemory memory(static_cast<pid_t>(pid), "soffice.bin");
                      const std::optional<std::uint64_t> bytes = memory.resident();
                      if (bytes && memory.measured() == pid) total += *bytes;
                  }
                  peak_ = std::max<std::uint64_t>(peak_, total);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~OfficeMemorySampler() {
        stop_ = true;
        thread_.join();
    }
    std::uint64_t peak() const { return peak_; }

  private:
    std::atomic<bool> stop_ = false;
    std::atomic<std::uint64_t> peak_ = 0;
    std::thread thread_;
};

class OfficePoolJob : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = AlphaToEpsilon();
        const QString damaged =
            writeRandomBytes(decks->folder(), QStringLiteral("Damaged.pptx"), 20000, 7);
        // The damaged deck sits in the middle; the offices die once Gamma is open.
        paths =
            QStringList{(*decks)[0], (*decks)[1], damaged, (*decks)[2], (*decks)[3], (*decks)[4]};
    }
    static void TearDownTestSuite() { decks.reset(); }

    static KilledOfficeJob runJob(int offices, const QString& option, const QString& answer,
                                  const QString& victim, qint16 victimSlide) {
        OfficeSettings settings;
        settings.offices = offices;
        return RunKilledOfficeJob(settings, option, paths, victim, victimSlide, answer);
    }

    static inline std::unique_ptr<SuiteDecks> decks;
    static inline QStringList paths;
};

TEST_F(OfficePoolJob, AJobWritesAndReportsExactlyWhatOneOfficeDoes) {
    struct Case {
        const char* name;
        QString option;
        QString answer;      // for "x slide"
        QString victim;      // the deck at which the offices are killed; none: nothing is killed
        qint16 victimSlide;  // 0: as it is opened, else as this slide of it is asked for
        int images;          // files written
    };
    const QString gamma = paths.at(3);
    const std::vector<Case> cases = {
        {"each slide", option::EachSlide, {}, {}, 0, 3 + 4 + 3 + 1 + 4},
        {"each slide, offices killed at Gamma", option::EachSlide, {}, gamma, 0, 3 + 4 + 1 + 4},
        {"first slide, offices killed at Gamma's first", option::FirstSlide, {}, gamma, 1, 4},
        {"second slide", option::SecondSlide, {}, {}, 0, 4},
        {"x slide 2, offices killed at Gamma", option::XSlide, QStringLiteral("2"), gamma, 0, 3},
        // Gamma's first slide image is kept, and no joined image of it written.
        {"joined, offices killed at Gamma's second", option::AllSlidesAsOne, {}, gamma, 2, 4 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KilledOfficeJob one = runJob(1, c.option, c.answer, c.victim, c.victimSlide);
        const KilledOfficeJob three = runJob(3, c.option, c.answer, c.victim, c.victimSlide);

        EXPECT_EQ(one.mostOffices, 1);
        EXPECT_EQ(three.mostOffices, 3) << "not every office was used";
        EXPECT_EQ(three.kills, c.victim.isEmpty() ? 0 : 1);

        // Compared in short first, so that a difference reads well.
        EXPECT_EQ(brief(three.boxes), brief(one.boxes));
        EXPECT_EQ(three.boxes, one.boxes);
        ASSERT_FALSE(one.boxes.isEmpty());
        EXPECT_EQ(one.boxes.last(), QStringLiteral("Done."));
        // The damaged deck is reported, and with the kill, Gamma's slides too.
        EXPECT_TRUE(one.boxes.filter(QStringLiteral("Damaged.pptx")).size() > 0);
        if (!c.victim.isEmpty()) {
            EXPECT_TRUE(one.boxes.filter(QStringLiteral("ended unexpectedly")).size() > 0);
        }

        const QStringList namesOne = one.writtenNames();
        EXPECT_EQ(three.writtenNames(), namesOne);
        EXPECT_EQ(namesOne.filter(QStringLiteral(".jpg")).size(), c.images);
        EXPECT_TRUE(namesOne.filter(QStringLiteral(".bmp")).isEmpty());
        for (const auto& [name, bytes] : one.written) {
            const auto other = three.written.find(name);
            if (other == three.written.end()) continue;
            EXPECT_TRUE(other->second == bytes) << name.toStdString() << " differs";
        }
    }
}

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kBudget = 1100 * kMiB;
constexpr std::uint64_t kSlack = 128 * kMiB;

// Decks of large pictures, the offices together under a budget set small: offices holding decks
// loaded ahead give way, the sum stays under the budget, and what is written and reported is what
// one office writes under the same budget.
TEST_F(OfficePoolJob, OfficesTogetherStayUnderOneMemoryBudgetAndWriteWhatOneOfficeDoes) {
    // Each picture takes about 90 MiB decoded.
    const QSize pixels(5600, 4200);
    const SuiteDecks big({{QStringLiteral("Pictures one"), bigPicturesDeck(7, pixels, 1)},
                          {QStringLiteral("Pictures two"), bigPicturesDeck(7, pixels, 2)},
                          {QStringLiteral("Pictures three"), bigPicturesDeck(7, pixels, 3)}});
    const QStringList heavy{big[0], big[1], big[2]};
    OfficeSettings settings;
    settings.poolMemoryLimit = kBudget;
    // Loads ahead go out while the offices leave this much of the budget.
    settings.memoryPerOffice = qint64(400) << 20;
    const auto run = [&](int offices, std::uint64_t& peak) {
        settings.offices = offices;
        const OfficeMemorySampler sampler;
        KilledOfficeJob job = RunKilledOfficeJob(settings, option::EachSlide, heavy, {}, 0);
        peak = sampler.peak();
        return job;
    };
    std::uint64_t peakOne = 0, peakThree = 0;
    const KilledOfficeJob one = run(1, peakOne);
    const KilledOfficeJob three = run(3, peakThree);
    std::cout << "[ MEMORY  ] budget " << (kBudget / kMiB)
              << " MiB; peak of the offices together: " << (peakOne / kMiB)
              << " MiB with one office, " << (peakThree / kMiB) << " MiB with three ("
              << three.mostOffices << " seen at once)\n";
    // The offices are read every 150 ms and those loading ahead give way once the budget is
    // passed: between two readings an office may take one more picture of these decks decoded
    // (90 MiB), and a killed office frees its memory a moment later.
    EXPECT_LT(peakThree, kBudget + kSlack);
    EXPECT_LT(peakOne, kBudget + kSlack);
    EXPECT_EQ(brief(three.boxes), brief(one.boxes));
    EXPECT_EQ(three.boxes, one.boxes);
    ASSERT_FALSE(one.boxes.isEmpty());
    EXPECT_EQ(one.boxes.last(), QStringLiteral("Done."));
    EXPECT_EQ(one.writtenNames().filter(QStringLiteral(".jpg")).size(), 21);
    EXPECT_EQ(three.writtenNames(), one.writtenNames());
    for (const auto& [name, bytes] : one.written) {
        const auto other = three.written.find(name);
        if (other == three.written.end()) continue;
        EXPECT_TRUE(other->second == bytes) << name.toStdString() << " differs";
    }
}

// The offices that load ahead are stopped (SIGSTOP, as a debugger does) once the job has opened
// its first deck: the job moves their decks within seconds, not after the call timeout, and
// writes and reports what it writes without the stop.
TEST_F(OfficePoolJob, AStoppedOfficeHoldingDecksLoadedAheadCostsTheJobSecondsOnly) {
    OfficeSettings settings;
    settings.offices = 2;
    settings.callTimeout = std::chrono::seconds(60);
    const QString first = paths.at(0);
    const auto run = [&](int signal, double& seconds) {
        QElapsedTimer timer;
        timer.start();
        KilledOfficeJob job =
            RunKilledOfficeJob(settings, option::EachSlide, paths, first, 0, {}, signal);
        seconds = timer.elapsed() / 1000.0;
        return job;
    };
    double plain = 0, stopped = 0;
    const KilledOfficeJob without = run(0, plain);
    const KilledOfficeJob with = run(SIGSTOP, stopped);
    std::cout << "[ STALL   ] job " << plain << " s as it is, " << stopped
              << " s with the offices loading ahead stopped (call timeout 60 s)\n";
    // Only a bound that tells the stall bound from the call timeout.
    EXPECT_LT(stopped, 45.0);
    EXPECT_EQ(with.kills, 1);
    EXPECT_EQ(brief(with.boxes), brief(without.boxes));
    EXPECT_EQ(with.boxes, without.boxes);
    EXPECT_EQ(with.writtenNames(), without.writtenNames());
    for (const auto& [name, bytes] : without.written) {
        const auto other = with.written.find(name);
        if (other == with.written.end()) continue;
        EXPECT_TRUE(other->second == bytes) << name.toStdString() << " differs";
    }
}

}  // namespace
