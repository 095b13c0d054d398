// The office killed in the middle of a presentation, through the real office and the window's
// job: one report for that presentation, the images saved before it kept, no joined image made
// of what is left, and the next presentation saved.
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/suite_decks.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// The real engine, whose offices are all killed when slide `slide` of the deck `victim` is
// asked for.
class KillingEngine : public PresentationEngine {
  public:
    KillingEngine(OfficeEngine& inner, QString victim, qint16 slide)
        : inner_(inner), victim_(std::move(victim)), slide_(slide) {}

    std::unique_ptr<PresentationApplication> createInstance() override {
        return std::make_unique<Application>(*this, inner_.createInstance());
    }
    std::unique_ptr<PresentationApplication> attachRunning() override {
        return inner_.attachRunning();
    }
    void expect(const QStringList& paths, qint16 slide) override { inner_.expect(paths, slide); }
    void setResolution(double dotsPerInch) override { inner_.setResolution(dotsPerInch); }

    int kills = 0;

  private:
    class Victim : public Presentation {
      public:
        Victim(KillingEngine& engine, std::unique_ptr<Presentation> inner)
            : engine_(engine), inner_(std::move(inner)) {}
        qint32 slideCount() override { return inner_->slideCount(); }
        void copySlide(qint16 number) override {
            if (number == engine_.slide_) engine_.killOffices();
            inner_->copySlide(number);
        }
        void close() override { inner_->close(); }
        bool isOpen() override { return inner_->isOpen(); }

      private:
        KillingEngine& engine_;
        std::unique_ptr<Presentation> inner_;
    };

    class Application : public PresentationApplication {
      public:
        Application(KillingEngine& engine, std::unique_ptr<PresentationApplication> inner)
            : engine_(engine), inner_(std::move(inner)) {}
        QString name() override { return inner_->name(); }
        void setVisible(bool visible) override { inner_->setVisible(visible); }
        std::unique_ptr<Presentation> open(const QString& path, bool readOnly, bool untitled,
                                           bool withWindow) override {
            auto presentation = inner_->open(path, readOnly, untitled, withWindow);
            if (path != engine_.victim_) return presentation;
            return std::make_unique<Victim>(engine_, std::move(presentation));
        }
        void quit() override { inner_->quit(); }

      private:
        KillingEngine& engine_;
        std::unique_ptr<PresentationApplication> inner_;
    };

    void killOffices() {
        const QList<qint64> offices = inner_.officeProcessIds();
        for (const qint64 pid : offices) ::kill(static_cast<pid_t>(pid), SIGKILL);
        // A kill takes a moment to land.
        QElapsedTimer waited;
        waited.start();
        for (const qint64 pid : offices) {
            while (::kill(static_cast<pid_t>(pid), 0) == 0 && waited.elapsed() < 10000) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ")) break;
                QThread::msleep(5);
            }
        }
        ++kills;
    }

    OfficeEngine& inner_;
    QString victim_;
    qint16 slide_;
};

struct JobResult {
    QStringList boxes;    // every box, in order
    QStringList written;  // the output folder's files
    int kills = 0;
};

class OfficeLostDeck : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = std::make_unique<SuiteDecks>(
            QList<std::pair<QString, DeckSpec>>{{QStringLiteral("Long"), manySlidesDeck(200)},
                                                {QStringLiteral("Wide"), deck16x9Hidden()},
                                                {QStringLiteral("Next"), deck4x3()}});
    }
    static void TearDownTestSuite() { decks.reset(); }

    static JobResult runJob(const QString& option, const QStringList& paths, const QString& victim,
                            qint16 slide) {
        QTemporaryDir out;
        FakeServices fakes;
        PrivateClipboard clipboard;
        QtEventLoop events;
        OfficeSettings settings;
        // Offices that other programs run now are not the user's.
        const QTemporaryDir noProcesses;
        settings.processRoot = noProcesses.path();
        JobResult result;
        {
            OfficeEngine office(clipboard, settings);
            KillingEngine engine(office, victim, slide);
            qint16 imageLayout = 1;
            Form1 form(
                AppServices{engine, clipboard, fakes.prompts, fakes.fs, events, fakes.settings,
                            fakes.dialogs, fakes.shell, fakes.skin, [] {}, QString()},
                imageLayout);
            form.Form_Load();
            form.Text3->setText(out.path() + QLatin1Char('/'));
            for (const QString& path : paths) form.addFile(path);
            form.Combo1->setCurrentText(option);
            fakes.prompts.messages.clear();
            form.saveJob().PushButton2_Click();
            result.kills = engine.kills;
        }
        result.boxes = fakes.prompts.texts();
        result.written = QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return result;
    }

    static inline std::unique_ptr<SuiteDecks> decks;
};

TEST_F(OfficeLostDeck, EachSlideKilledAtSlideFiveOfTwoHundredIsOneReportAndTheNextDeckIsSaved) {
    const JobResult job = runJob(option::EachSlide, {(*decks)[0], (*decks)[2]}, (*decks)[0], 5);
    ASSERT_EQ(job.kills, 1);
    ASSERT_EQ(job.boxes.size(), 2) << job.boxes.join("\n---\n").toStdString();
    EXPECT_TRUE(job.boxes[0].contains("The rest of \"Long.pptx\" was not saved."))
        << job.boxes[0].toStdString();
    EXPECT_TRUE(job.boxes[0].contains("SaveEachSlideAsImage at line 126"));
    EXPECT_EQ(job.boxes[1], "Done.");
    EXPECT_EQ(job.written, (QStringList{"Long_Slide1.jpg", "Long_Slide2.jpg", "Long_Slide3.jpg",
                                        "Long_Slide4.jpg", "Next_Slide1.jpg", "Next_Slide2.jpg",
                                        "Next_Slide3.jpg"}));
}

TEST_F(OfficeLostDeck, JoinedKilledMidDeckWritesNoJoinedImageAndKeepsTheSlidesSaved) {
    const JobResult job =
        runJob(option::AllSlidesAsOne, {(*decks)[1], (*decks)[2]}, (*decks)[1], 3);
    ASSERT_EQ(job.kills, 1);
    ASSERT_EQ(job.boxes.size(), 2) << job.boxes.join("\n---\n").toStdString();
    EXPECT_TRUE(job.boxes[0].contains(
        "No joined image of \"Wide.pptx\" was written; its slide images saved before are kept."))
        << job.boxes[0].toStdString();
    EXPECT_EQ(job.boxes[1], "Done.");
    EXPECT_EQ(job.written, (QStringList{"Next.jpg", "Wide_Slide1.jpg", "Wide_Slide2.jpg"}));
}

}  // namespace
