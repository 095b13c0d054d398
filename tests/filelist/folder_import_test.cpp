// "Add All Files In Folder" on a folder tree the test builds.
#include "file_list_fixture.h"

#include "common/failure.h"
#include "common/paths.h"
#include "filelist/add_folder.h"
#include "platform/file_system.h"
#include "support/as_ordinary_user.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Expected text of the extension question. The remembering test compares each recorded prompt
// against it followed by a '|' with nothing after it.
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
// Expected notice after a walk that left out hidden entries. %1 takes "1 hidden entry" for one and
// "N hidden entries" for more, as HiddenEntriesLeftOutAreCountedInOneNotice builds it.
const QString kHiddenNotice = QStringLiteral(
    "Left out %1 (names beginning with \".\"): hidden files and folders are taken only when "
    "read-only.");

// Fixture that builds one fixed tree under a temporary folder and presses the add-folder button
// with queued answers. fs, prompts, dialogs, part() and entries() come from FileListWindow, and
// every test starts from the same tree and stubbed attributes.
class FolderImport : public FileListWindow {
  protected:
    FolderImport() {
        root = tmp.path() + QStringLiteral("/root");
        // Folder paths, with their trailing separator, of 259 and 260 characters: both are
        // walked, as every path the platform accepts is.
        long259 = QStringLiteral("L") + QString(259 - root.size() - 3, QLatin1Char('l'));
        // Each name is one 'L' plus 257 - root.size() filler characters, so root, '/', the name
        // and '/' total 259. With a 40-character root, for example, the name has 217 characters.
        // The 'm' filler makes this total 260 and makes this folder sort after long259.
        long260 = QStringLiteral("L") + QString(260 - root.size() - 3, QLatin1Char('m'));
        // Each kind of name the walk must treat: a non-matching extension, names beginning with
        // '~', hidden dot names, an upper-case extension, nested folders, a hidden folder,
        // non-ASCII names, '?' and control characters.
        for (const char* f :
             {"a.pptx", "old.ppt", "notes.txt", "~lock.pptx", ".hidden.pptx", ".readonly.pptx",
              "Zeta.PPTX", "b/b1.pptx", "b/~b.pptx", "b/sub/deep.pptx", "C/c1.pptx", ".dot/x.pptx",
              ".dot/inner/y.pptx", "Ελληνικά/g.pptx", "中文/c.pptx", "what?/q.pptx",
              "ctl\x01/k.pptx", "c1\xc2\x85/k.pptx"})
            makeFile(root, QString::fromUtf8(f));
        // Each long folder holds one file, so its walk shows up in the entries.
        makeFile(root, long259 + QStringLiteral("/ok.pptx"));
        makeFile(root, long260 + QStringLiteral("/also.pptx"));
        // Marks the one hidden file that is taken. addedAttributes lays the read-only bit over
        // what the disk reports, and a dot name carrying it is kept.
        fs.addedAttributes[root + QStringLiteral("/.readonly.pptx")] = attr::ReadOnly;
    }

    // Prefixes each relative path with root and '/', keeping the order, so expectations can be
    // written relative to the tree.
    QStringList under(const QStringList& relative) const {
        QStringList all;
        for (const QString& r : relative) all << root + QLatin1Char('/') + r;
        return all;
    }

    // Queues exactly one answer for the extension prompt and one folder for the picker, replacing
    // any earlier ones, then presses the button.
    void import(const QString& answer, const QString& folder) {
        prompts.inputAnswers = {answer};
        dialogs.folderAnswers = {folder};
        part().PushButton5_Click();
    }

    // Holds the whole tree; everything under it is removed when the fixture ends.
    QTemporaryDir tmp;
    QString root;
    QString long259;
    QString long260;
};

}  // namespace

// Files come level by level: the chosen folder's own files first, then each first-level folder's
// files in case-insensitive name order, then the second level. notes.txt fails "*.ppt*" and '~'
// names are dropped without a word. The writable .hidden.pptx and the .dot folder are dropped and
// counted.
TEST_F(FolderImport, FilesComeBreadthFirstWithTheUnwantedOnesLeftOut) {
    import(QStringLiteral("ppt*"), root);
    // Comparing upper-cased names gives b, C, the c1 and ctl folders, the two L folders (l before
    // m), what?, then the Greek and Chinese names. b/sub is the only second-level folder with a
    // match.
    EXPECT_EQ(entries(), under({".readonly.pptx", "a.pptx", "old.ppt", "Zeta.PPTX", "b/b1.pptx",
                                "C/c1.pptx", "c1\xc2\x85/k.pptx", "ctl\x01/k.pptx",
                                long259 + "/ok.pptx", long260 + "/also.pptx", "what?/q.pptx",
                                "Ελληνικά/g.pptx", "中文/c.pptx", "b/sub/deep.pptx"}));
    // The writable hidden file and the hidden folder, said once.
    EXPECT_EQ(prompts.texts(), QStringList{kHiddenNotice.arg("2 hidden entries")});
    // The busy pointer is put back once the walk is over.
    EXPECT_EQ(form->mousePointer(), pointer::Default);
    // One reading of each folder gives both its sub-folders and its files.
    QStringList once = fs.listed;
    once.removeDuplicates();
    EXPECT_EQ(fs.listed, once);
    // The second level is still reached with each folder read only once.
    EXPECT_TRUE(fs.listed.contains(root + QStringLiteral("/b/sub")));
}

// Each answer is put after "*." unchanged, so "ppt*" gives "*.ppt*" and "p?t" gives "*.p?t", which
// takes old.ppt but not notes.txt. Matching ignores case, so "PPTX" also takes the lower-case
// files. "*" gives "*.*", which takes notes.txt but still not the '~' or writable hidden names.
TEST_F(FolderImport, TheAnswerIsUsedVerbatimAfterStarDot) {
    const struct {
        const char* answer;
        QStringList expected;
    } cases[] = {
        {"*",
         {".readonly.pptx", "a.pptx", "notes.txt", "old.ppt", "Zeta.PPTX", "b/b1.pptx", "C/c1.pptx",
          "c1\xc2\x85/k.pptx", "ctl\x01/k.pptx", long259 + "/ok.pptx", long260 + "/also.pptx",
          "what?/q.pptx", "Ελληνικά/g.pptx", "中文/c.pptx", "b/sub/deep.pptx"}},
        {"txt", {"notes.txt"}},
        {"p?t", {"old.ppt"}},
        {"PPTX",
         {".readonly.pptx", "a.pptx", "Zeta.PPTX", "b/b1.pptx", "C/c1.pptx", "c1\xc2\x85/k.pptx",
          "ctl\x01/k.pptx", long259 + "/ok.pptx", long260 + "/also.pptx", "what?/q.pptx",
          "Ελληνικά/g.pptx", "中文/c.pptx", "b/sub/deep.pptx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Empties the list first, since every import adds to what is already listed.
        fill({});
        import(QString::fromUtf8(c.answer), root);
        EXPECT_EQ(entries(), under(c.expected));
    }
}

// A picked folder is walked even though its own name begins with '.', but its dot-named sub-folder
// inner is still left out and counted.
TEST_F(FolderImport, AChosenDotFolderGivesItsOwnFilesOnly) {
    import(QStringLiteral("*"), root + QStringLiteral("/.dot"));
    EXPECT_EQ(entries(), under({".dot/x.pptx"}));
    // Its sub-folder is left out for its parent's name: said.
    EXPECT_EQ(prompts.texts(), QStringList{kHiddenNotice.arg("1 hidden entry")});
}

// Only entries that would otherwise be taken are counted. A hidden folder counts once however much
// it holds, hidden folders below it are never reached, and a hidden file that fails the pattern is
// not counted at all.
TEST_F(FolderImport, HiddenEntriesLeftOutAreCountedInOneNotice) {
    const struct {
        const char* name;
        QStringList files;  // below a fresh folder
        // Attributes to lay over the disk's, keyed by path relative to the fresh folder.
        QMap<QString, int> addedAttributes;
        QStringList expected;
        int leftOut;  // 0: no notice
    } cases[] = {
        {"nothing hidden", {"a.pptx", "sub/b.pptx"}, {}, {"a.pptx", "sub/b.pptx"}, 0},
        {"a writable hidden file", {".h.pptx", "a.pptx"}, {}, {"a.pptx"}, 1},
        {"a read-only hidden file is taken",
         {".r.pptx"},
         {{".r.pptx", attr::ReadOnly}},
         {".r.pptx"},
         0},
        {"hidden folders, deep too, their contents uncounted",
         {".git/x.pptx", ".git/more/y.pptx", "sub/.cache/z.pptx", "sub/s.pptx"},
         {},
         {"sub/s.pptx"},
         2},
        {"a hidden file that does not match is not counted",
         {".notes.txt", "a.pptx"},
         {},
         {"a.pptx"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so no case sees another's files.
        QTemporaryDir tree;
        for (const QString& f : c.files) makeFile(tree.path(), f);
        for (auto it = c.addedAttributes.cbegin(); it != c.addedAttributes.cend(); ++it)
            fs.addedAttributes[tree.path() + QLatin1Char('/') + it.key()] = it.value();
        fill({});
        // The fixture lives across the cases, so old messages are cleared or texts() would still
        // hold the previous case's notice.
        prompts.messages.clear();
        import(QStringLiteral("ppt*"), tree.path());
        QStringList expected;
        for (const QString& e : c.expected) expected << tree.path() + QLatin1Char('/') + e;
        EXPECT_EQ(entries(), expected);
        // One left out uses the singular "1 hidden entry", more use "N hidden entries", and none
        // gives no message at all.
        EXPECT_EQ(prompts.texts(),
                  c.leftOut == 0
                      ? QStringList()
                      : QStringList{kHiddenNotice.arg(
                            c.leftOut == 1 ? QStringLiteral("1 hidden entry")
                                           : QStringLiteral("%1 hidden entries").arg(c.leftOut))});
        // The notice comes after the walk: the hourglass is gone.
        EXPECT_EQ(form->mousePointer(), pointer::Default);
    }
}

// The folders are made from raw bytes through mkdir and creat, bypassing QString conversion. Names
// such as one ending in a byte that is not valid UTF-8 reach the disk exactly as written.
TEST_F(FolderImport, SubFoldersOfEveryLegalNameAreWalkedAndNoNameIsAPattern) {
    const QString tree = tmp.path() + QStringLiteral("/names");
    // Names the system allows, whatever they hold; "a" and "b" are what a pattern "[ab]" or
    // "*" would catch, and must not be listed twice or through the wrong folder.
    const QByteArray names[] = {"Why?",       "star*",   "[ab]",  "new\nline",
                                "tab\there",  "del\x7f", "-dash", "space ",
                                "c1\xc2\x85", "caf\xe9", "a",     "b"};
    QStringList expected;
    // The tree path is encoded the way Qt hands names to the system, so base and tree name the
    // same folder.
    const QByteArray base = QFile::encodeName(tree);
    ASSERT_EQ(::mkdir(base.constData(), 0755), 0);
    for (const QByteArray& name : names) {
        const QByteArray folder = base + '/' + name;
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0) << name.constData();
        const int fd = ::creat((folder + "/q.pptx").constData(), 0644);
        // A failed create stops the test, since the expectations assume every folder holds q.pptx.
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // In the listing's order: by upper case, ties by the exact text.
    QStringList folders;
    // Each raw name is turned into text with the same conversion the entries should show, then
    // sorted as a listing sorts.
    for (const QByteArray& name : names) folders << PathFromBytes(name);
    SortNamesIgnoringCase(folders);
    for (const QString& folder : folders) expected << tree + '/' + folder + "/q.pptx";
    import(QStringLiteral("ppt*"), tree);
    EXPECT_EQ(entries(), expected);
    // No folder name, however odd, brings a report or a notice.
    EXPECT_TRUE(prompts.messages.empty());
    // Each file goes before its folder, since rmdir removes only an empty folder.
    for (const QByteArray& name : names) {
        ::unlink((base + '/' + name + "/q.pptx").constData());
        ::rmdir((base + '/' + name).constData());
    }
}

// A refused folder brings one report and loses its whole subtree, and the walk goes on with the
// others. PathNotFound on C drops C's file without any report.
TEST_F(FolderImport, ARefusedFolderIsOneReportNamingItAndTheWalkGoesOn) {
    fs.listingFailures[root + QStringLiteral("/b")] = fail::PermissionDenied;
    fs.listingFailures[root + QStringLiteral("/C")] = fail::PathNotFound;  // vanished: nothing lost
    fs.listingFailures[root + QStringLiteral("/中文")] = fail::PermissionDenied;
    import(QStringLiteral("ppt*"), root);
    EXPECT_EQ(entries(), under({".readonly.pptx", "a.pptx", "old.ppt", "Zeta.PPTX",
                                "c1\xc2\x85/k.pptx", "ctl\x01/k.pptx", long259 + "/ok.pptx",
                                long260 + "/also.pptx", "what?/q.pptx", "Ελληνικά/g.pptx"}));
    // Location text each refusal report carries, followed by the location's number; it is compared
    // verbatim.
    const QString tag = QStringLiteral("in Varnetta2021/08/31.AddFolder.GetSubDirectories2016 ");
    // Two reports, for b and 中文; C's PathNotFound makes none.
    ASSERT_EQ(prompts.failureTexts().size(), 2);
    for (const char* folder : {"b", "中文"}) {
        SCOPED_TRACE(folder);
        // Reports come in walk order, b before 中文.
        const QString text = prompts.failureTexts().at(QString::fromUtf8(folder) == "b" ? 0 : 1);
        // The report gives the folder's full path, the reason and the consequence, then the
        // location after "\r\n".
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot read the folder \"") + root + '/' +
                                    QString::fromUtf8(folder) +
                                    "\": permission denied. Its files and sub-folders are left "
                                    "out.\r\n" +
                                    tag + "at line 162\r\r"))
            << text.toStdString();
    }
    // After them, the hidden entries' notice.
    EXPECT_EQ(prompts.texts().last(), kHiddenNotice.arg("2 hidden entries"));
    // Neither the reports nor the notice leave the busy pointer behind.
    EXPECT_EQ(form->mousePointer(), pointer::Default);
}

// The walk runs as another user against real permissions instead of stubbed failures. theirs
// (0700) cannot be listed. peek (0744) can be listed but not entered, so its sub-folder inside is
// reported while peek itself is not.
TEST_F(FolderImport, AnotherUsersFolderIsOneReportForAnOrdinaryUser) {
    const QString tree = tmp.path() + QStringLiteral("/users");
    for (const char* f :
         {"a.pptx", "open/b.pptx", "theirs/c.pptx", "theirs/inner/d.pptx", "zoo/e.pptx"})
        makeFile(tree, QString::fromUtf8(f));
    // A folder an ordinary user may list but not enter: its sub-folder's word cannot be read.
    QDir().mkpath(tree + "/peek/inside");
    // The ordinary user must be able to reach the tree through the temporary folder.
    OpenToEveryone(QFile::encodeName(tmp.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(tree + "/theirs").constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree + "/peek").constData(), 0744), 0);
    // RunAsOrdinaryUser gives nullopt when there is no other user to become. Otherwise it returns
    // the lambda's bytes: the entries, then each prompt text, separated by "\n--\n".
    const std::optional<QByteArray> said = RunAsOrdinaryUser([&] {
        import(QStringLiteral("ppt*"), tree);
        return (entries().join('\n') + QStringLiteral("\n--\n") + prompts.texts().join("\n--\n"))
            .toUtf8();
    });
    if (!said) GTEST_SKIP() << "no other user to become (not root)";
    const QStringList parts = QString::fromUtf8(*said).split(QStringLiteral("\n--\n"));
    // Exactly three parts, the entries and two reports, so no hidden notice or other message
    // appears.
    ASSERT_EQ(parts.size(), 3) << said->constData();
    EXPECT_EQ(parts[0].split('\n'),
              (QStringList{tree + "/a.pptx", tree + "/open/b.pptx", tree + "/zoo/e.pptx"}));
    // The report for theirs comes before the one for peek/inside.
    for (const int i : {1, 2}) {
        const QString folder = tree + (i == 1 ? "/theirs" : "/peek/inside");
        EXPECT_TRUE(parts[i].startsWith(QStringLiteral("Cannot read the folder \"") + folder +
                                        "\": permission denied. Its files and sub-folders "
                                        "are left out.\r\nin Varnetta2021/08/31.AddFolder."
                                        "GetSubDirectories2016 at line 162"))
            << parts[i].toStdString();
    }
}

// A refused picked folder gives no entries and one report, with the same reported location as a
// refused sub-folder.
TEST_F(FolderImport, AChosenFolderThatIsRefusedIsReportedAndAddsNothing) {
    fs.listingFailures[root + QStringLiteral("/b")] = fail::PermissionDenied;
    import(QStringLiteral("ppt*"), root + QStringLiteral("/b"));
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts().first().startsWith(
        QStringLiteral("Cannot read the folder \"") + root + "/b\": permission denied."));
    EXPECT_EQ(prompts.reportedLines(), QStringList{"162"});
}

// A failure other than a refusal or an absent folder is not reported as a refused folder. The
// single report carries the button handler's own location tag instead, and the pointer is still
// restored.
TEST_F(FolderImport, OtherFailuresOfAFolderEndItsWalkQuietlyAndItsListingIsReported) {
    fs.listingFailures[root] = fail::ObjectNotSet;
    import(QStringLiteral("ppt*"), root);
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts().first().contains(
        QStringLiteral("in Pelmora2021/08/31.Form1.PushButton5_Click at line 120")));
    EXPECT_EQ(form->mousePointer(), pointer::Default);
}

// One entry is pre-filled and Clear List is pressed at every yield of the walk. The pointer is
// Busy at each yield and the clear is refused, so that entry stays first.
TEST_F(FolderImport, TheHourglassShowsDuringTheWalkAndRefusesRemoval) {
    fill({QStringLiteral("/listed.pptx")});
    QList<int> pointers;
    // Runs each time the walk lets pending events through.
    events.onYield = [&] {
        pointers << form->mousePointer();
        part().PushButton7_Click();  // Clear List, pressed while the walk yields
    };
    import(QStringLiteral("ppt*"), root);
    ASSERT_FALSE(pointers.isEmpty());
    EXPECT_EQ(pointers.count(pointer::Busy), pointers.size());
    EXPECT_GE(events.yields, 8);  // at least once per folder examined
    EXPECT_EQ(entries().first(), QStringLiteral("/listed.pptx"));
    // 15 is the pre-filled entry plus the 14 files the first test finds with "ppt*".
    EXPECT_EQ(entries().size(), 15);
    EXPECT_EQ(form->mousePointer(), pointer::Default);
}

// Each folder is taken once, under the first path that reaches it. That path order is top.pptx,
// then away1 and x in name order, then x's links, all of which lead to folders already taken.
TEST_F(FolderImport, LinksBackUpAndLinkLoopsAreWalkedOnceAndTheWalkEnds) {
    const QString tree = tmp.path() + QStringLiteral("/loops");
    const QString elsewhere = tmp.path() + QStringLiteral("/elsewhere");
    makeFile(tree, QStringLiteral("top.pptx"));
    makeFile(tree, QStringLiteral("x/inner.pptx"));
    makeFile(elsewhere, QStringLiteral("far.pptx"));
    // Two links back to the top would double the walk at every level; a link to its own
    // folder; and two links into another tree, which is followed once.
    for (const auto& [link, target] :
         {std::pair{"x/up1", tree}, std::pair{"x/up2", tree}, std::pair{"x/self", tree + "/x"},
          std::pair{"away1", elsewhere}, std::pair{"x/away2", elsewhere}})
        ASSERT_TRUE(QFile::link(target, tree + QLatin1Char('/') + QString::fromLatin1(link)));
    import(QStringLiteral("ppt*"), tree);
    // away1's file comes before x's by name order, and far.pptx is not added again through
    // x/away2.
    EXPECT_EQ(entries(),
              (QStringList{tree + "/top.pptx", tree + "/away1/far.pptx", tree + "/x/inner.pptx"}));
    // Every folder met again is named with the path it was taken under, in one box.
    const auto again = [](const QString& other, const QString& first) {
        return QStringLiteral(
                   "\"%1\" is the folder \"%2\" again (through a link); its files are "
                   "taken once, from \"%2\".")
            .arg(other, first);
    };
    // All four lines come in one message, joined by '\r', in the order x lists its links.
    EXPECT_EQ(prompts.texts(),
              (QStringList{QStringList{again(tree + "/x/away2", tree + "/away1"),
                                       again(tree + "/x/self", tree + "/x"),
                                       again(tree + "/x/up1", tree), again(tree + "/x/up2", tree)}
                               .join(QLatin1Char('\r'))}));
}

// Hidden is judged on the entry itself, not on what it leads to. Only .hiddenlink is left out, and
// it is the one entry counted in the notice.
TEST_F(FolderImport, AHiddenFolderIsLeftOutByItsAttributesWhateverPathLeadsToIt) {
    const QString tree = tmp.path() + QStringLiteral("/tree");
    const QString outside = tmp.path() + QStringLiteral("/outside");
    makeFile(tree, QStringLiteral("top.pptx"));
    makeFile(tree, QStringLiteral(".kept/kept.pptx"));
    makeFile(outside, QStringLiteral("plain/through-visible-link.pptx"));
    makeFile(outside, QStringLiteral(".dotted/through-visible-name.pptx"));
    // A link with a hidden name is a hidden system link, left out though its folder is not
    // hidden; a link with a visible name is walked though its folder's name is hidden; a hidden
    // folder whose word says read-only as well is no hidden system folder and is walked.
    for (const auto& [link, target] : {std::pair{".hiddenlink", outside + "/plain"},
                                       std::pair{"visiblelink", outside + "/.dotted"}})
        ASSERT_TRUE(QFile::link(target, tree + QLatin1Char('/') + QString::fromLatin1(link)));
    // The read-only bit on .kept makes it count as not hidden, so its file is taken.
    fs.addedAttributes[tree + QStringLiteral("/.kept")] = attr::ReadOnly;
    import(QStringLiteral("ppt*"), tree);
    EXPECT_EQ(entries(), (QStringList{tree + "/top.pptx", tree + "/.kept/kept.pptx",
                                      tree + "/visiblelink/through-visible-name.pptx"}));
    EXPECT_EQ(prompts.texts(), QStringList{kHiddenNotice.arg("1 hidden entry")});
}

TEST_F(FolderImport, APickedFolderBeyondTheOldTwoHundredAndSixtyCharactersIsWalked) {
    QString deep = tmp.path();
    while (deep.size() < 600) deep += QStringLiteral("/a-rather-long-folder-name-for-a-deep-tree");
    // makeFile returns the created file's full path, which is compared directly.
    const QString file = makeFile(deep, QStringLiteral("deep.pptx"));
    import(QStringLiteral("ppt*"), deep);
    EXPECT_EQ(entries(), QStringList{file});
    // The deep picked folder brings no message either.
    EXPECT_TRUE(prompts.messages.empty());
}

// The extension answer is stored as soon as it is given, the folder only once an import completes.
// With nothing stored the prompt is preset to "ppt*". The picker opens at the stored LastFolder
// even when that folder is gone.
TEST_F(FolderImport, TheAnswerAndTheFolderAreRemembered) {
    const QString gone = tmp.path() + QStringLiteral("/gone");
    const struct {
        const char* name;
        QMap<QString, QString> stored;
        QString answer;
        std::optional<QString> folder;  // none: the picker is not reached
        QString expectedPreset;
        // Each recorded write, as key=value.
        QStringList expectedWrites;
        // Each picker request, as title|initial folder.
        QStringList expectedPicker;
        int expectedFiles;
    } cases[] = {
        {"cancel at the prompt stores nothing", {}, QString(), std::nullopt, "ppt*", {}, {}, 0},
        {"cancel at the picker keeps the answer",
         {{"Extension", "doc"}, {"LastFolder", gone}},
         "txt",
         QString(),
         "doc",
         {"Extension=txt"},
         {"Please select folder:|" + gone},
         0},
        {"a completed import stores both",
         {},
         "txt",
         root,
         "ppt*",
         {"Extension=txt", "LastFolder=" + root},
         {"Please select folder:|"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill({});
        // Settings and every recorder are reset per case, since the fixture persists across cases.
        settings.values = c.stored;
        settings.writes.clear();
        prompts.inputPrompts.clear();
        prompts.inputDefaults.clear();
        dialogs.folderRequests.clear();
        prompts.inputAnswers = {c.answer};
        dialogs.folderAnswers.clear();
        // An empty answer cancels the prompt and an empty folder cancels the picker. When folder
        // is absent the picker must not be asked at all.
        if (c.folder) dialogs.folderAnswers = {*c.folder};
        part().PushButton5_Click();
        // The prompt is recorded as its text, a '|' and nothing more.
        EXPECT_EQ(prompts.inputPrompts, QStringList{kExtensionPrompt + QLatin1Char('|')});
        EXPECT_EQ(prompts.inputDefaults, QStringList{c.expectedPreset});
        EXPECT_EQ(settings.writes, c.expectedWrites);
        EXPECT_EQ(dialogs.folderRequests, c.expectedPicker);
        // Only the completed import adds a file, notes.txt, the one "*.txt" file directly under
        // root.
        EXPECT_EQ(form->fileCount(), c.expectedFiles);
        EXPECT_EQ(form->mousePointer(), pointer::Default);
    }
}

// "*.ppt*" needs a dot before "ppt", so "pptx" alone fails. "*.*" takes names with no dot at all.
// '?' stands for exactly one character, so "old.pt" fails "*.p?t". Case is ignored on both sides.
TEST(Wildcards, MatchAsTheListingDoes) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.pptx", "*.ppt*", true},     {"A.PPTX", "*.ppt*", true}, {"a.ppt", "*.ppt*", true},
        {"a.pptx.bak", "*.ppt*", true}, {"pptx", "*.ppt*", false},  {"a.pdf", "*.ppt*", false},
        {"noext", "*.*", true},         {".hidden", "*.*", true},   {"a.b.c", "*.*", true},
        {"old.ppt", "*.p?t", true},     {"old.pt", "*.p?t", false}, {"x.txt", "*.txt", true},
        {"x.txt", "*.TXT", true},       {"x.txts", "*.txt", false}, {"readme", "readme.*", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.pattern);
        EXPECT_EQ(MatchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches);
    }
}

// The listing compares upper-cased names, so '.' sorts before the letters and '_' after the
// upper-case letters, giving .h.pptx, A, b, c.PPTX, _x. Hidden names are included, and the folder
// folder.pptx is left out of the file names but given by subFolderNames.
TEST(Listings, ComeInNameOrderIgnoringCaseWithoutFolders) {
    QTemporaryDir tmp;
    for (const char* f : {"b.pptx", "A.pptx", "_x.pptx", "c.PPTX", ".h.pptx", "d.txt"})
        MakeTestFile(tmp.path(), QString::fromUtf8(f));
    LocalFileSystem fs;
    QDir(tmp.path()).mkdir(QStringLiteral("folder.pptx"));
    // existingFileNames takes the folder with its trailing '/'; ListFolderFiles takes it without.
    EXPECT_EQ(fs.existingFileNames(tmp.path() + QLatin1Char('/'), QStringLiteral("*.ppt*")),
              (QStringList{".h.pptx", "A.pptx", "b.pptx", "c.PPTX", "_x.pptx"}));
    EXPECT_EQ(ListFolderFiles(fs, tmp.path(), QStringLiteral("*.txt")), QStringList{"d.txt"});
    // No match gives an empty list, not a failure.
    EXPECT_TRUE(ListFolderFiles(fs, tmp.path(), QStringLiteral("*.doc")).isEmpty());
    EXPECT_EQ(fs.subFolderNames(tmp.path()), QStringList{"folder.pptx"});
}

// A file is whatever carries the Archive attribute. The link to a file counts; the dangling link,
// the link to a folder and the pipe do not.
TEST(Listings, TakeAsFilesWhatTheAttributeWordCallsFiles) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QLatin1Char('/');
    MakeTestFile(tmp.path(), QStringLiteral("plain.pptx"));
    QDir(tmp.path()).mkdir(QStringLiteral("target"));
    ASSERT_TRUE(QFile::link(folder + "plain.pptx", folder + "link to file.pptx"));
    ASSERT_TRUE(QFile::link(folder + "missing.pptx", folder + "dangling.pptx"));
    ASSERT_TRUE(QFile::link(folder + "target", folder + "link to folder.pptx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe.pptx").constData(), 0600), 0);
    LocalFileSystem fs;
    // The entries whose attribute word says file, in the listings' order.
    QStringList files;
    // These flags give every entry, hidden and system ones too, which are then sorted the way
    // listings are.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                               QDir::NoDotAndDotDot);
    SortNamesIgnoringCase(names);
    for (const QString& name : names)
        if (fs.attributes(folder + name) & attr::Archive) files << name;
    EXPECT_EQ(files, (QStringList{"link to file.pptx", "plain.pptx"}));
    EXPECT_EQ(fs.existingFileNames(folder, QStringLiteral("*")), files);
    EXPECT_EQ(ListFolderFiles(fs, tmp.path(), QStringLiteral("*.pptx")), files);
    // Files and sub-folders come from one listing. The pattern applies to files only, so "target"
    // is among the sub-folders, and the link to a folder counts as one.
    const FolderListing both = fs.listFolder(folder, QStringLiteral("*.PPTX"));
    EXPECT_EQ(both.files, files);
    EXPECT_EQ(both.subFolders, (QStringList{"link to folder.pptx", "target"}));
}
