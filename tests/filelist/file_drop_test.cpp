// Files and folders dropped on the list, through the list's own drag events.
#include "file_list_fixture.h"

#include "common/failure.h"
#include "common/paths.h"
#include "platform/file_system.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// %1 is filled with the number of hidden entries left out across the whole drop.
const QString kHiddenNotice = QStringLiteral(
    "Left out %1 hidden entries (names beginning with \".\"): hidden files and folders are "
    "taken only when read-only.");

// Builds a tree under a temporary folder: loose files, folders A and B with subfolders, and hidden
// files and folders. Only A/.kept is marked read-only, through the scripted file system, so it is
// the one hidden entry expected in the list. The window is shown so the viewport has a real size
// when events are aimed at its centre.
class FileDrop : public FileListWindow {
  protected:
    FileDrop() {
        root = tmp.path();
        for (const char* f : {"one.txt", "~two.pptx", "A/a1.pptx", "A/notes.txt", "A/~lock.pptx",
                              "A/.hidden", "A/.kept", "A/sub/a2.bin", "A/.dot/secret.pptx",
                              "B/b1.pptx", "B/sub/b2.pptx", "B/.cache/c.pptx"})
            makeFile(root, QString::fromUtf8(f));
        fs.addedAttributes[root + QStringLiteral("/A/.kept")] = attr::ReadOnly;
        form->show();
    }

    // The absolute path of a name below root, joined with '/'.
    QString at(const char* relative) const { return root + QLatin1Char('/') + relative; }

    // Turns each path into a local-file URL, keeping the given order, which becomes the drop
    // order.
    static std::unique_ptr<QMimeData> files(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }

    // Drags the data over the list; whether the list offers to take it.
    bool dragOver(const QMimeData& data) {
        // Both events target the viewport's centre and go straight to it with sendEvent, bypassing
        // any real drag session.
        const QPoint middle = list().viewport()->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &enter);
        // An accepted event whose action is IgnoreAction still counts as a refusal, so both
        // conditions are checked.
        return enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
    }

    void drop(const QMimeData& data) {
        const QPoint middle = list().viewport()->rect().center();
        // The drop proposes CopyAction only.
        QDropEvent event(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &event);
    }

    // Removing the temporary folder when the fixture ends deletes the whole tree; root is set from
    // it in the constructor body.
    QTemporaryDir tmp;
    QString root;
};

}  // namespace

TEST_F(FileDrop, FilesAndFoldersKeepTheOrderOfTheDropData) {
    fill({at("one.txt")});
    const auto data = files({at("one.txt"), at("A"), at("~two.pptx"), at("B")});
    // The drop is checked only after the list has offered to take the data.
    ASSERT_TRUE(dragOver(*data));
    drop(*data);
    // one.txt was already listed and appears twice, so duplicates are kept. Each folder is
    // replaced by its files, with subfolders included. A/~lock.pptx is left out of folder A, yet
    // ~two.pptx is taken when dropped by name. A/.dot/secret.pptx goes with its hidden folder.
    EXPECT_EQ(entries(), (QStringList{at("one.txt"), at("one.txt"), at("A/.kept"), at("A/a1.pptx"),
                                      at("A/notes.txt"), at("A/sub/a2.bin"), at("~two.pptx"),
                                      at("B/b1.pptx"), at("B/sub/b2.pptx")}));
    // One notice for the whole drop: A's writable hidden file and hidden folder, B's hidden
    // folder.
    EXPECT_EQ(prompts.texts(), QStringList{kHiddenNotice.arg(3)});
}

TEST_F(FileDrop, FilesNamedForOpenWithAreTakenAsTheSameDropWouldTakeThem) {
    const QStringList named{at("A"), at("~two.pptx"), root + QStringLiteral("/gone.pptx")};
    // Adds through the open-with path with the same names, including gone.pptx, which does not
    // exist.
    part().addDropped(named);
    const QStringList fromNames = entries();
    // Empties the list so the drop starts from the same state.
    fill({});
    const auto data = files(named);
    ASSERT_TRUE(dragOver(*data));
    drop(*data);
    // Both routes give the same entries: A expanded, ~two.pptx kept, and the missing file taken
    // without a check.
    EXPECT_EQ(fromNames, entries());
    EXPECT_EQ(fromNames,
              (QStringList{at("A/.kept"), at("A/a1.pptx"), at("A/notes.txt"), at("A/sub/a2.bin"),
                           at("~two.pptx"), root + QStringLiteral("/gone.pptx")}));
    // Each route shows its own notice. Both count 2, A/.hidden and A/.dot; the read-only A/.kept
    // is taken and not counted.
    EXPECT_EQ(prompts.texts(), (QStringList{kHiddenNotice.arg(2), kHiddenNotice.arg(2)}));
}

TEST_F(FileDrop, DroppedFilesAreTakenUnchangedAndUnchecked) {
    // A doubled-slash path to a folder that does not exist.
    const QString odd = root + QStringLiteral("//gone//x.doc");
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(odd)});
    ASSERT_TRUE(dragOver(*data));
    drop(*data);
    // Compared with what the URL carries back, not with `odd` itself: the path is neither cleaned
    // nor checked for existence.
    EXPECT_EQ(entries(), QStringList{QUrl::fromLocalFile(odd).toLocalFile()});
}

TEST_F(FileDrop, AnythingButLocalFilesIsRefused) {
    QMimeData text;
    text.setText(at("one.txt"));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.pptx"))});
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(at("one.txt")), QUrl(QStringLiteral("https://x.org/b"))});
    // Plain text, a web URL, and a mix of a local file with a web URL are all refused. One
    // non-local URL is enough to refuse the mixed data, and dropping it anyway adds nothing.
    for (const QMimeData* data : {&text, &web, &mixed}) {
        EXPECT_FALSE(dragOver(*data));
        drop(*data);
        EXPECT_EQ(form->fileCount(), 0);
    }
    // The drag-over handler writes back an effect of 0 for data it refuses, and leaves copy|move
    // as given for local files.
    int effect = int(Qt::CopyAction);
    part().ListView1_OLEDragOver(&text, effect);
    EXPECT_EQ(effect, 0);
    const auto good = files({at("one.txt")});
    effect = int(Qt::CopyAction | Qt::MoveAction);
    part().ListView1_OLEDragOver(good.get(), effect);
    EXPECT_EQ(effect, int(Qt::CopyAction | Qt::MoveAction));
}

TEST_F(FileDrop, DropsAreTakenAgainAfterAClickOnAnEntry) {
    fill({at("one.txt")});
    const QRect row = list().visualItemRect(list().topLevelItem(0));
    // A real click on the first row comes before the drag.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    // The drop mode stays manual after the click, so the next drop is still handled by the list.
    EXPECT_EQ(list().oleDropMode(), FileListView::DropManual);
    const auto data = files({at("B")});
    EXPECT_TRUE(dragOver(*data));
    drop(*data);
    // The folder's files are appended after the entry already listed.
    EXPECT_EQ(entries(), (QStringList{at("one.txt"), at("B/b1.pptx"), at("B/sub/b2.pptx")}));
}

TEST_F(FileDrop, AFolderOfOddNamesAndARefusedOneAreTakenAndReported) {
    // Names with '?', a newline and a leading dash, plus a folder the scripted file system refuses
    // to list.
    for (const char* f :
         {"C/Why?/q.pptx", "C/new\nline/n.pptx", "C/-dash/d.pptx", "C/locked/l.pptx"})
        makeFile(root, QString::fromUtf8(f));
    fs.listingFailures[at("C/locked")] = fail::PermissionDenied;
    const auto data = files({at("C")});
    ASSERT_TRUE(dragOver(*data));
    // Only C's three readable subfolders reach the list, and exactly one failure text is shown,
    // naming C/locked with the permission-denied reason set through fs.listingFailures.
    drop(*data);
    EXPECT_EQ(entries(),
              (QStringList{at("C/-dash/d.pptx"), at("C/new\nline/n.pptx"), at("C/Why?/q.pptx")}));
    ASSERT_EQ(prompts.failureTexts().size(), 1);
    EXPECT_TRUE(prompts.failureTexts().first().startsWith(
        "Cannot read the folder \"" + at("C/locked") + "\": permission denied."));
}

TEST_F(FileDrop, NamesThatAreNotUtf8ArriveWithTheirBytes) {
    // A folder and a file whose names hold a Latin-1 byte, as a file manager puts them in the
    // drop: percent-escaped bytes.
    const QByteArray folder = QFile::encodeName(root) + "/Pr\xe9sentations";
    // Raw POSIX calls are used because the byte name is not valid UTF-8.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray inside = folder + "/d\xe9mo.pptx";
    const QByteArray file = QFile::encodeName(root) + "/caf\xe9.pptx";
    for (const QByteArray& name : {inside, file}) {
        const int fd = ::creat(name.constData(), 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    auto data = std::make_unique<QMimeData>();
    // The uri-list is written by hand: the bytes are percent-escaped with '/' kept, the entries
    // are separated by CRLF, and the file comes before the folder.
    data->setData(QStringLiteral("text/uri-list"), "file://" + file.toPercentEncoding("/") +
                                                       "\r\nfile://" +
                                                       folder.toPercentEncoding("/") + "\r\n");
    ASSERT_TRUE(dragOver(*data));
    drop(*data);
    // Entries are compared through PathFromBytes, in the dropped order: the file first, then the
    // folder's only file.
    EXPECT_EQ(entries(), (QStringList{PathFromBytes(file), PathFromBytes(inside)}));
    // Qt's own removal cannot name them.
    ::unlink(inside.constData());
    ::unlink(file.constData());
    ::rmdir(folder.constData());
}
