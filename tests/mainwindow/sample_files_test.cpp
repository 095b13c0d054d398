// Recording the sample files at first start and loading them with their button.
#include "mainwindow/sample_files.h"
#include "mainwindow/form1.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <optional>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The failure reports of the sample button carry this location tag.
const QString kButtonTag =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton8_Click at line 100");

// Creates a small non-empty file, enough for it to count as a sample.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("deck");
}

class SampleFiles : public ::testing::Test {
  protected:
    // A program folder `name` inside the temporary folder, with sample files.
    QString makeProgramFolder(const QString& name, const QStringList& samples) {
        // Every program folder also gets a "sub folder" inside Samples. It never appears in a
        // recorded list, so only files are recorded.
        const QString folder = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/Samples/sub folder")));
        for (const QString& sample : samples) touch(folder + QStringLiteral("/Samples/") + sample);
        return folder;
    }

    // A fresh window over `programFolder`, started up (which records the samples if needed).
    Form1& start(const QString& programFolder) {
        fakes.programFolder = programFolder;
        form = std::make_unique<Form1>(fakes.services(), imageLayout);
        form->Form_Load();
        fakes.prompts.messages.clear();
        return *form;
    }

    QStringList listed() const {
        QStringList paths;
        // fileAt counts from 1.
        for (int i = 1; i <= form->fileCount(); ++i) paths << form->fileAt(i);
        return paths;
    }

    QString recorded() {
        FakeEventLoop events;
        // Unscrambles the stored Snapshot with the same key the window uses, giving the plain
        // list.
        return UnscrambleText(fakes.settings.values.value(QStringLiteral("Snapshot")), kSnapshotKey,
                              events);
    }

    // Each press asks the same plain Yes/No question, with no icon and no title.
    void expectOneQuestionPerPress(int presses) {
        ASSERT_EQ(fakes.prompts.messages.size(), static_cast<size_t>(presses));
        for (const ShownMessage& shown : fakes.prompts.messages) {
            EXPECT_EQ(shown.text, kOpenSampleFolderQuestion);
            EXPECT_EQ(shown.buttons, Prompts::Buttons::YesNo);
            EXPECT_EQ(shown.icon, Prompts::Icon::None);
            EXPECT_EQ(shown.title, QString());
        }
    }

    QTemporaryDir root;
    FakeServices fakes;
    qint16 imageLayout = 1;
    std::unique_ptr<Form1> form;
};

}  // namespace

TEST_F(SampleFiles, FirstStartRecordsTheSampleFolderScrambledInNameOrder) {
    // Hidden files are recorded too. The entries come in name order, joined by '|', each with its
    // full path.
    const QString folder =
        makeProgramFolder(QStringLiteral("prog"), {"b deck.pptx", "A deck.pptx", ".hidden.ppt"});
    start(folder);
    const QString samples = folder + QStringLiteral("/Samples/");
    EXPECT_EQ(recorded(),
              samples + ".hidden.ppt|" + samples + "A deck.pptx|" + samples + "b deck.pptx");
    // The stored value differs from the plain list, so it is not kept as plain text.
    EXPECT_NE(fakes.settings.values.value(QStringLiteral("Snapshot")), recorded());
}

// A stored list is kept while at least one of its entries is an existing file in this program's
// Samples folder. It is recorded anew when it is absent or empty, when every entry is gone, or
// when it only names another program's samples.
TEST_F(SampleFiles, ARecordedListIsKeptOnlyWhileItNamesThisProgramsSamples) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"a.pptx", "b.pptx"});
    const QString other = makeProgramFolder(QStringLiteral("other"), {"a.pptx"});
    const QString samples = folder + QStringLiteral("/Samples/");
    const struct {
        const char* name;
        std::optional<QString> list;
        bool recordedAgain;
    } cases[] = {
        {"absent", std::nullopt, true},
        {"empty", QString(), true},
        {"this program's", samples + "b.pptx", false},
        {"one of them deleted", samples + "a.pptx|" + samples + "gone.pptx", false},
        {"all of them deleted", samples + "gone.pptx|" + samples + "lost.pptx", true},
        {"another program folder's", other + "/Samples/a.pptx", true},
        {"not a list", QStringLiteral("x"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.settings.values.clear();
        FakeEventLoop events;
        const QString stored = c.list ? ScrambleText(*c.list, kSnapshotKey, events) : QString();
        if (c.list) fakes.settings.values[QStringLiteral("Snapshot")] = stored;
        start(folder);
        // An absent list compares with "?", which never matches, so it always counts as recorded
        // again.
        EXPECT_EQ(recorded() != c.list.value_or(QStringLiteral("?")), c.recordedAgain);
        if (c.recordedAgain) {
            EXPECT_EQ(recorded(), samples + "a.pptx|" + samples + "b.pptx");
        }
    }
}

TEST_F(SampleFiles, TheInstalledProgramRecordsItsOwnSamplesThoughTheBuildTreeRemains) {
    const QString built = makeProgramFolder(QStringLiteral("build"), {"one.pptx"});
    const QString installed = makeProgramFolder(QStringLiteral("lib/slidevane"), {"one.pptx"});
    start(built);
    // The installed folder's start replaces the build's list, although the build's sample still
    // exists.
    start(installed);  // the same settings store
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No};
    form->PushButton8_Click();
    EXPECT_EQ(listed(), QStringList({installed + QStringLiteral("/Samples/one.pptx")}));
}

TEST_F(SampleFiles, AStoredValueTooLongToUnscrambleIsRecordedAnewWithoutAReport) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"one.pptx"});
    // 40000 characters are more than unscrambling accepts, so start-up records the list anew.
    fakes.settings.values[QStringLiteral("Snapshot")] = QString(40000, QLatin1Char('x'));
    start(folder);
    EXPECT_EQ(recorded(), folder + QStringLiteral("/Samples/one.pptx"));
}

TEST_F(SampleFiles, WithoutASampleFolderAnEmptyListIsStoredAndTheButtonStillAsks) {
    const QString folder = root.filePath(QStringLiteral("bare"));
    ASSERT_TRUE(QDir().mkpath(folder));
    start(folder);
    // The empty list is really stored: the default "?" would show if the setting were missing.
    EXPECT_EQ(fakes.settings.values.value(QStringLiteral("Snapshot"), QStringLiteral("?")),
              QString());
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No};
    form->PushButton8_Click();
    EXPECT_EQ(form->fileCount(), 0);
    expectOneQuestionPerPress(1);
}

// The second press skips samples already listed but still asks its question.
TEST_F(SampleFiles, TwoPressesAddEachSampleOnceAndAskTwice) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"one.pptx", "two.pptx"});
    start(folder);
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No, Prompts::Answer::No};
    form->PushButton8_Click();
    form->PushButton8_Click();
    const QString samples = folder + QStringLiteral("/Samples/");
    EXPECT_EQ(listed(), QStringList({samples + "one.pptx", samples + "two.pptx"}));
    expectOneQuestionPerPress(2);
    EXPECT_TRUE(fakes.shell.opened.isEmpty());
    EXPECT_TRUE(fakes.prompts.failureReports().empty());
}

// A sample counts as listed only on an exact, case-sensitive match. "ONE.pptx" does not stop
// "one.pptx" from being added at the end.
TEST_F(SampleFiles, OnlyAnExactlyEqualEntryCountsAsListed) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"one.pptx", "two.pptx"});
    start(folder);
    const QString samples = folder + QStringLiteral("/Samples/");
    form->addFile(samples + "ONE.pptx");  // another case: another entry
    form->addFile(samples + "two.pptx");
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No};
    form->PushButton8_Click();
    EXPECT_EQ(listed(),
              QStringList({samples + "ONE.pptx", samples + "two.pptx", samples + "one.pptx"}));
    EXPECT_TRUE(ListHasEntry(*form->ListView1, samples + "ONE.pptx"));
    EXPECT_FALSE(ListHasEntry(*form->ListView1, samples + "one.PPTX"));
}

// The button works from the recorded list, not the folder: a deleted sample is skipped, and one
// added after start-up is not offered.
TEST_F(SampleFiles, DeletedSamplesAreSkippedAndRecordedOnesAreNotRefreshed) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"one.pptx", "two.pptx"});
    start(folder);
    const QString samples = folder + QStringLiteral("/Samples/");
    ASSERT_TRUE(QFile::remove(samples + "one.pptx"));
    touch(samples + "three.pptx");  // added later: not recorded
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No};
    form->PushButton8_Click();
    EXPECT_EQ(listed(), QStringList({samples + "two.pptx"}));
}

// After the rename, start-up finds that the old list names another folder and records the new one.
// Yes opens the new Samples folder with its trailing separator.
TEST_F(SampleFiles, AMovedProgramFolderRecordsItsSamplesAgainAndOffersTheNewFolder) {
    const QString old = makeProgramFolder(QStringLiteral("old"), {"one.pptx"});
    start(old);
    const QString moved = root.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(old, moved));
    start(moved);
    fakes.prompts.yesNoAnswers = {Prompts::Answer::Yes};
    form->PushButton8_Click();
    EXPECT_EQ(listed(), QStringList({moved + QStringLiteral("/Samples/one.pptx")}));
    expectOneQuestionPerPress(1);
    EXPECT_EQ(fakes.shell.opened, QStringList({moved + QStringLiteral("/Samples/")}));
}

TEST_F(SampleFiles, YesOpensTheSampleFolderAndNoDoesNot) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"one.pptx"});
    start(folder);
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No, Prompts::Answer::Yes};
    form->PushButton8_Click();
    EXPECT_TRUE(fakes.shell.opened.isEmpty());
    form->PushButton8_Click();
    EXPECT_EQ(fakes.shell.opened, QStringList({folder + QStringLiteral("/Samples/")}));
}

// Greek and Chinese names must come back unchanged through scrambling and unscrambling.
TEST_F(SampleFiles, AProgramFolderOutsideWindows1252IsFoundAgain) {
    const QString folder =
        makeProgramFolder(QStringLiteral("Παρουσιάσεις 幻灯片"), {"δείγμα.pptx"});
    start(folder);
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No};
    form->PushButton8_Click();
    EXPECT_EQ(listed(), QStringList({folder + QStringLiteral("/Samples/δείγμα.pptx")}));
}

// With the list removed after start-up, the button finds nothing to add but still asks.
TEST_F(SampleFiles, WithoutARecordedListTheButtonAddsNothingButAsks) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"one.pptx"});
    start(folder);
    fakes.settings.values.remove(QStringLiteral("Snapshot"));
    fakes.prompts.yesNoAnswers = {Prompts::Answer::No};
    form->PushButton8_Click();
    EXPECT_EQ(form->fileCount(), 0);
    expectOneQuestionPerPress(1);
}

// An over-long value set after start-up makes the button fail. The single message is the report,
// starting with "Overflow" and carrying the tag, so no question is asked and no file is added.
TEST_F(SampleFiles, AFailureIsReportedAtLine100AndEndsTheClick) {
    const QString folder = makeProgramFolder(QStringLiteral("prog"), {"one.pptx"});
    start(folder);
    fakes.settings.values[QStringLiteral("Snapshot")] = QString(40000, QLatin1Char('x'));
    form->PushButton8_Click();
    ASSERT_EQ(fakes.prompts.messages.size(), 1u);
    EXPECT_TRUE(fakes.prompts.messages.front().text.contains(kButtonTag));
    EXPECT_TRUE(fakes.prompts.messages.front().text.startsWith(QStringLiteral("Overflow")));
    EXPECT_EQ(form->fileCount(), 0);
}
