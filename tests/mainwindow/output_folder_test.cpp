// The output folder box, its "..." button, and the stored folder a job saves into.
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "support/fakes.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The fixture stores "/before/" as the folder before the window starts. It then forgets the writes
// made during start-up, so each test sees only the writes it causes itself.
class OutputFolder : public ::testing::Test {
  protected:
    OutputFolder() {
        fakes.settings.values[QStringLiteral("Folder")] = QStringLiteral("/before/");
        form = std::make_unique<Form1>(fakes.services(), imageLayout);
        form->Form_Load();
        fakes.settings.writes.clear();
    }

    FakeServices fakes;
    qint16 imageLayout = 1;
    std::unique_ptr<Form1> form;
};

}  // namespace

// Each case gives the folder the dialog returns and the text the box must then show.
TEST_F(OutputFolder, PickedFoldersAreShownWithOneTrailingSeparatorAndStoredTwice) {
    QTemporaryDir temp;
    const QString blanks = temp.filePath(QStringLiteral("My Slides  2024 "));
    ASSERT_TRUE(QDir().mkpath(blanks));
    const struct {
        QString picked;
        QString shown;
    } cases[] = {
        {QStringLiteral("/"), QStringLiteral("/")},  // the root already ends in a separator
        {temp.path(), temp.path() + QStringLiteral("/")},
        {blanks, blanks + QStringLiteral("/")},  // blanks are kept as they are
        {QStringLiteral("//srv//share"), QStringLiteral("/srv/share/")},
        {QStringLiteral("/gone/not there"), QStringLiteral("/gone/not there/")},  // not checked
    };
    // Each case clears the writes and dialog requests and queues exactly one dialog answer. The
    // box keeps the previous case's folder, and that folder is where the dialog opens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked.toStdString());
        fakes.settings.writes.clear();
        fakes.dialogs.folderRequests.clear();
        fakes.dialogs.folderAnswers = {c.picked};
        // The dialog opens at the folder the images go to now.
        const QString before = form->Text3->text();
        form->PushButton4_Click();
        // The fake dialog records each request as "title|start folder".
        EXPECT_EQ(fakes.dialogs.folderRequests, QStringList({"Select Folder|" + before}));
        EXPECT_EQ(form->Text3->text(), c.shown);
        const QString write = QStringLiteral("Folder=") + c.shown;
        // On success the same value is written twice. One write comes from the button, and the
        // other from the box, which stores every change of its text (see the locked-box test).
        EXPECT_EQ(fakes.settings.writes, QStringList({write, write}));
        EXPECT_TRUE(fakes.prompts.messages.empty());
    }
}

TEST_F(OutputFolder, CancelChangesNothing) {
    // An empty answer stands for Cancel.
    fakes.dialogs.folderAnswers = {QString()};
    form->PushButton4_Click();
    EXPECT_EQ(form->Text3->text(), QStringLiteral("/before/"));
    EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Folder")), QStringLiteral("/before/"));
    EXPECT_TRUE(fakes.settings.writes.isEmpty());
    EXPECT_TRUE(fakes.prompts.messages.empty());
}

// The pick "/before" gets its separator and becomes "/before/", which is exactly what the box
// already shows.
TEST_F(OutputFolder, PickingTheSameFolderAgainStoresItOnce) {
    fakes.dialogs.folderAnswers = {QStringLiteral("/before")};
    form->PushButton4_Click();
    // The text does not change, so only the button's own write happens.
    EXPECT_EQ(fakes.settings.writes, QStringList({"Folder=/before/"}));
}

// Read-only stops typing, but setText still stores the text as given. An empty text is stored, and
// blanks are neither trimmed nor given a separator.
TEST_F(OutputFolder, TheBoxIsLockedAndStoresEveryChangeUnchecked) {
    EXPECT_TRUE(form->Text3->isReadOnly());
    form->Text3->setText(QString());
    form->Text3->setText(QStringLiteral(" odd text "));
    EXPECT_EQ(fakes.settings.writes, QStringList({"Folder=", "Folder= odd text "}));
}

// With every write failing, exactly one failure report comes out, although a successful pick
// writes twice. The box is still updated with the pick.
TEST_F(OutputFolder, AFailingStoreIsReportedAtLine106AndTheBoxStillShowsThePick) {
    fakes.settings.failWrites = true;
    fakes.dialogs.folderAnswers = {QStringLiteral("/picked")};
    form->PushButton4_Click();
    EXPECT_EQ(form->Text3->text(), QStringLiteral("/picked/"));
    ASSERT_EQ(fakes.prompts.failureTexts().size(), 1);
    // The report carries the button's location tag.
    EXPECT_TRUE(fakes.prompts.failureTexts().first().contains(
        QStringLiteral("in Pelmora2021/08/31.Form1.PushButton4_Click at line 106")));
}

namespace {

// The "Folder" setting as a person editing the settings file may write it, relative to a
// parent folder that holds the output folder "out" (and "out/sub", "other").
struct StoredForm {
    // Each written form is read at start-up: doubled separators and "." segments are dropped, ".."
    // segments are kept as written, and one trailing separator is added. For example "/./out//"
    // becomes "/out/".
    const char* written;
    const char* shown;  // the box after start-up, relative to the parent
};
// Every form names the same folder "out", so every case must end with the same listing.
constexpr StoredForm kStoredForms[] = {
    {"/out", "/out/"},
    {"/out/", "/out/"},
    {"/other/../out", "/other/../out/"},
    {"/out/sub/..", "/out/sub/../"},
    {"//out", "/out/"},
    {"/./out//", "/out/"},
    {"/out/.", "/out/"},
};

// Every file and folder below `folder`, as paths relative to it.
QStringList everythingBelow(const QString& folder) {
    QStringList found;
    // Hidden and system entries are included too, so a stray file anywhere under the parent shows
    // up. Each path is made relative to the parent, and the list is sorted so that iteration order
    // does not matter.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

}  // namespace

// For each form of the stored folder, a job must write only into "out": nothing may land in the
// parent, "out/sub" or "other".
TEST(StoredOutputFolder, EveryFormPutsEveryImageOfTheJobInsideTheFolder) {
    for (const StoredForm& form : kStoredForms) {
        SCOPED_TRACE(form.written);
        // Each form gets a fresh parent, so images left by one case cannot satisfy the next.
        QTemporaryDir parent;
        ASSERT_TRUE(QDir(parent.path()).mkpath("out/sub"));
        ASSERT_TRUE(QDir(parent.path()).mkpath("other"));
        FakeServices fakes;
        fakes.settings.values[QStringLiteral("Folder")] =
            parent.path() + QString::fromUtf8(form.written);
        qint16 imageLayout = 1;
        Form1 window(fakes.services(), imageLayout);
        window.Form_Load();
        const QString shown = parent.path() + QString::fromUtf8(form.shown);
        // The box shows, and the setting keeps, a folder ending in its separator.
        EXPECT_EQ(window.Text3->text(), shown);
        // The normalized folder is also written back to the setting at start-up.
        EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Folder")), shown);

        // One deck name has an extension and one has none. The image names use "Intro" and
        // "deckA".
        for (const char* name : {"Intro.pptx", "deckA"}) {
            const QString path = QStringLiteral("/decks/") + QLatin1String(name);
            // Each fake deck has 2 slides of 64 by 48 and no error on opening.
            fakes.engine.decks[path] = FakeDeck{2, QSize(64, 48), std::nullopt};
            window.addFile(path);
        }
        // The same window runs both options. EachSlide writes "<name>_Slide<k>.jpg" per slide, and
        // AllSlidesAsOne writes a single "<name>.jpg".
        for (const QString& option : {option::EachSlide, option::AllSlidesAsOne}) {
            window.Combo1->setCurrentText(option);
            fakes.prompts.messages.clear();
            window.saveJob().PushButton2_Click();
            // A job that met no problem shows only "Done.".
            EXPECT_EQ(fakes.prompts.texts(), QStringList{"Done."});
        }
        // The sort is case-sensitive, so "Intro" comes before "deckA", and "." sorts before "_".
        EXPECT_EQ(everythingBelow(parent.path()),
                  (QStringList{"other", "out", "out/Intro.jpg", "out/Intro_Slide1.jpg",
                               "out/Intro_Slide2.jpg", "out/deckA.jpg", "out/deckA_Slide1.jpg",
                               "out/deckA_Slide2.jpg", "out/sub"}));
    }
}
