// Stopping a save job on the real office: the files saved before the stop keep every image, and
// nothing of the files after it is written.
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/office/office_engine.h"
#include "platform/progress_bar.h"
#include "support/fakes.h"
#include "support/suite_decks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Members are built in declaration order, so clipboard exists before engine takes it. The window
// is made in the constructor body, once every service it is given already exists. It is destroyed
// first, before the engine and fakes it uses.
class OfficeStop : public ::testing::Test {
  protected:
    OfficeStop() {
        form = std::make_unique<Form1>(fakes.servicesOn(engine, clipboard, events), imageLayout);
        form->Form_Load();
        // The trailing slash matters because the window joins this folder text and file names
        // directly.
        form->Text3->setText(out.path() + QLatin1Char('/'));
        // The window's events are served as the real loop does, and the test can act in them.
        events.onYield = [this] {
            // Pending Qt events are handled first, so a key event sent by `during` reaches the
            // window within the same yield. An empty `during` is skipped.
            QCoreApplication::processEvents();
            if (during) during();
        };
    }

    static void SetUpTestSuite() { decks = AlphaToEpsilon(); }
    static void TearDownTestSuite() { decks.reset(); }

    QStringList written() const {
        // Hidden files are listed too, so a temporary or half-written file left in the folder
        // would make the comparison fail.
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    static inline std::unique_ptr<SuiteDecks> decks;
    QTemporaryDir out;
    FakeServices fakes;
    PrivateClipboard clipboard;
    FakeEventLoop events;
    OfficeEngine engine{clipboard};
    qint16 imageLayout = 1;
    std::unique_ptr<Form1> form;
    std::function<void()> during;
};

}  // namespace

TEST_F(OfficeStop, EscapeDuringTheSecondDeckEndsTheJobAfterItWithItsImagesComplete) {
    for (int i = 0; i < 5; ++i) form->addFile((*decks)[i]);
    form->Combo1->setCurrentText(option::EachSlide);
    // This single Yes answers the stop prompt.
    fakes.prompts.yesNoAnswers = {Prompts::Answer::Yes};
    bool asked = false;
    // Sends Escape once, on the first yield where the progress bar names Beta. `asked` keeps later
    // yields from sending it again.
    during = [&] {
        if (!asked && form->ProgressBar1->text() == QStringLiteral("Processing: Beta.pptx")) {
            asked = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form->ListView1, &escape);
        }
    };
    form->saveJob().PushButton2_Click();

    EXPECT_TRUE(asked);
    EXPECT_EQ(fakes.prompts.texts(),
              (QStringList{"Stop after the current file?", QStringLiteral("Done.")}));
    // Alpha's three slides and Beta's four (its hidden one included); nothing else, not even a
    // half-written file.
    const QStringList expected{"Alpha_Slide1.jpg", "Alpha_Slide2.jpg", "Alpha_Slide3.jpg",
                               "Beta_Slide1.jpg",  "Beta_Slide2.jpg",  "Beta_Slide3.jpg",
                               "Beta_Slide4.jpg"};
    ASSERT_EQ(written(), expected);
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(out.filePath(name));
        EXPECT_EQ(image.width(), 960);
        EXPECT_FALSE(image.isNull());
    }
    // Zero shows that the window left its saving state after the stop.
    EXPECT_EQ(form->IsSaving(), 0);
}

TEST_F(OfficeStop, CancelOnTheSlideNumberSavesNothingAndSaysNothing) {
    for (int i = 0; i < 2; ++i) form->addFile((*decks)[i]);
    form->Combo1->setCurrentText(option::XSlide);
    // nullopt stands for Cancel at the slide-number prompt.
    fakes.prompts.inputAnswers = {std::nullopt};
    form->saveJob().PushButton2_Click();
    // An emptied list shows that the prompt was shown and its answer used.
    EXPECT_TRUE(fakes.prompts.inputAnswers.empty());
    EXPECT_TRUE(fakes.prompts.messages.empty());
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(form->IsSaving(), 0);
}
