// What the exports do to entries of the user's that stand in the output folder under every name
// a job could touch: only the images a save option writes replace what is there (a link by the
// image itself, never its target); a folder of such a name is reported and left alone; nothing
// else changes.
#include "export/jpeg_writer.h"
#include "export/output_file.h"
#include "export/powerpoint.h"
#include "support/export_fixture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The kinds of entry the user may have at a name a job could touch.
enum class Kind { File, ReadOnlyFile, LinkToOutsideFile, Folder };

// Text for traces; the final return is reached only by a value outside the four kinds.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::File:
            return "file";
        case Kind::ReadOnlyFile:
            return "read-only file";
        case Kind::LinkToOutsideFile:
            return "link to a file outside";
        case Kind::Folder:
            return "folder";
    }
    return "";
}

// A file that cannot be opened, whether missing or a folder, reads as empty bytes.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only for a regular file, not a link, whose contents Qt reads as JPEG, so a link left at a
// written name fails it.
bool isJpeg(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && QImageReader(path).format() == "jpeg";
}

// Places the user's entries in the output folder and checks them afterwards; outside holds the
// targets of links.
class UserFiles : public ExportFixture {
  protected:
    // Every name a job on "X.pptx" (three slides) could touch.
    static QStringList touchable() {
        // X.jpg plus the .jpg and .bmp names of slides 1 to 3: seven names.
        QStringList names{"X.jpg"};
        for (int k = 1; k <= 3; ++k)
            names << QStringLiteral("X_Slide%1.jpg").arg(k)
                  << QStringLiteral("X_Slide%1.bmp").arg(k);
        return names;
    }

    // Puts an entry of the given kind at the name. Its content, the user's-own prefix followed by
    // the name, tells every entry apart.
    void place(Kind kind, const QString& name) {
        const QString path = folder + name;
        const QByteArray mine = "the user's own " + name.toUtf8();
        switch (kind) {
            case Kind::File:
            case Kind::ReadOnlyFile: {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(mine);
                file.close();
                // Mode 0444 takes write permission from everyone, the owner included, after the
                // contents are written.
                if (kind == Kind::ReadOnlyFile) ::chmod(QFile::encodeName(path).constData(), 0444);
                break;
            }
            case Kind::LinkToOutsideFile: {
                // The target lies in the outside folder, named after the link with .target added,
                // so a change to it is seen apart from the link.
                const QString target = outside.filePath(name + ".target");
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(mine);
                file.close();
                ASSERT_TRUE(QFile::link(target, path));
                break;
            }
            // A folder with a file inside, so emptying or replacing the folder would show.
            case Kind::Folder:
                ASSERT_TRUE(QDir().mkpath(path));
                QFile inside(path + "/inside.txt");
                ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
                inside.write(mine);
                break;
        }
    }

    // Whether the entry is still exactly as placed; a link's target is checked whatever
    // became of the link.
    void expectUntouched(Kind kind, const QString& name) {
        const QString path = folder + name;
        const QByteArray mine = "the user's own " + name.toUtf8();
        const QFileInfo info(path);
        switch (kind) {
            case Kind::File:
            case Kind::ReadOnlyFile:
                // Still a regular file, not replaced by a link, with its bytes unchanged; a
                // read-only file must also still lack owner write permission.
                EXPECT_TRUE(info.isFile() && !info.isSymLink()) << name.toStdString();
                EXPECT_EQ(contents(path), mine) << name.toStdString();
                if (kind == Kind::ReadOnlyFile) {
                    EXPECT_FALSE(info.permission(QFile::WriteOwner)) << name.toStdString();
                }
                break;
            case Kind::LinkToOutsideFile:
                // Only checks that a link is still there; the test compares its target's contents
                // for every name.
                EXPECT_TRUE(info.isSymLink()) << name.toStdString();
                break;
            case Kind::Folder:
                EXPECT_TRUE(info.isDir() && !info.isSymLink()) << name.toStdString();
                EXPECT_EQ(contents(path + "/inside.txt"), mine) << name.toStdString();
                break;
        }
    }

    // A folder apart from the output folder, for link targets.
    QTemporaryDir outside;
};

TEST_F(UserFiles, OnlyTheImagesAnOptionWritesReplaceWhatStandsAtTheirNames) {
    const struct {
        const char* option;
        std::function<void(Powerpoint&, const QString&)> run;
        // The names the option writes; at these, only a folder is left as it was.
        QStringList writes;
    } options[] = {
        {"each slide",
         [](Powerpoint& p, const QString& path) { p.SaveEachSlideAsImage(path); },
         {"X_Slide1.jpg", "X_Slide2.jpg", "X_Slide3.jpg"}},
        {"first slide",
         [](Powerpoint& p, const QString& path) { p.SaveXSlideAsImage(path, 1); },
         {"X_Slide1.jpg"}},
        {"second slide",
         [](Powerpoint& p, const QString& path) { p.SaveXSlideAsImage(path, 2); },
         {"X_Slide2.jpg"}},
        {"slide 3",
         [](Powerpoint& p, const QString& path) { p.SaveXSlideAsImage(path, 3); },
         {"X_Slide3.jpg"}},
        {"all slides joined",
         [](Powerpoint& p, const QString& path) { p.SaveAllSlidesAsOneImage(path); },
         {"X.jpg"}},
    };
    // Five options, each against four kinds of entry: twenty runs.
    for (const auto& option : options) {
        for (const Kind kind :
             {Kind::File, Kind::ReadOnlyFile, Kind::LinkToOutsideFile, Kind::Folder}) {
            SCOPED_TRACE(std::string(option.option) + ", " + kindName(kind));
            // Both folders are emptied and made again, so nothing of the previous run is left.
            QDir(out.path()).removeRecursively();
            QDir(outside.path()).removeRecursively();
            QDir().mkpath(out.path());
            QDir().mkpath(outside.path());
            prompts.messages.clear();
            // Every touchable name gets an entry of this kind, the .bmp names too.
            for (const QString& name : touchable()) place(kind, name);

            powerpoint.beginJob(ImageFormat());
            option.run(powerpoint, deck("X.pptx", 3));

            // Link targets outside the folder never change.
            for (const QString& name : touchable()) {
                if (kind == Kind::LinkToOutsideFile) {
                    EXPECT_EQ(contents(outside.filePath(name + ".target")),
                              "the user's own " + name.toUtf8())
                        << name.toStdString();
                }
            }
            for (const QString& name : touchable()) {
                // A written name holds a real JPEG file in place of the user's file or link; every
                // other name, and any folder, must be exactly as placed.
                if (option.writes.contains(name) && kind != Kind::Folder) {
                    EXPECT_TRUE(isJpeg(folder + name)) << name.toStdString();
                } else {
                    expectUntouched(kind, name);
                }
            }
            // Folders in the way are said; nothing else is.
            EXPECT_EQ(prompts.failureTexts().isEmpty(), kind != Kind::Folder)
                << prompts.texts().join('\n').toStdString();
            for (const QString& text : prompts.failureTexts())
                EXPECT_TRUE(text.contains("is in the way")) << text.toStdString();
            // Nothing of the program's is left beside them.
            QStringList names = written();
            names << QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            names.sort();
            QStringList expected = touchable();
            expected.sort();
            EXPECT_EQ(names, expected);
            EXPECT_EQ(engine.liveApplications, 0);
        }
    }
}

}  // namespace

TEST_F(UserFiles, AFullDiskIsOneReportAndLeavesNothingHalfWritten) {
    // A 64k file system of its own; without root and mount, the test is skipped.
    SmallDisk disk(QStringLiteral("64k"));
    if (!disk.mounted()) GTEST_SKIP() << "a small file system needs root and mount";
    folder = disk.path() + QLatin1Char('/');
    {
        // The user's file fills the disk.
        QFile filler(folder + "mine.bin");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Blocks are written until a write or flush comes up short, so the disk is full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Taken after filling, to show the export does not touch it.
    const QByteArray mine = contents(folder + "mine.bin");
    powerpoint.beginJob(ImageFormat());
    // Three slides of 400 by 300; the first image already has no room.
    powerpoint.SaveEachSlideAsImage(deck("X.pptx", 3, QSize(400, 300)));
    ASSERT_EQ(prompts.failureTexts().size(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "Cannot save the image. GDI+ Error:37 (no space left on the disk for \"X_Slide1.jpg\") "
        "Nothing more is saved.\r\n"))
        << prompts.failureTexts()[0].toStdString();
    // A full disk ends the whole job, not just this deck.
    EXPECT_TRUE(powerpoint.jobEnded());
    // Only mine.bin remains: the failed image left no partial or temporary file.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"mine.bin"});
    EXPECT_EQ(contents(folder + "mine.bin"), mine);
}

TEST_F(UserFiles, ADiskThatFillsUpMidDeckKeepsTheImagesBeforeItAndNothingAfter) {
    SmallDisk disk(QStringLiteral("256k"));
    if (!disk.mounted()) GTEST_SKIP() << "a small file system needs root and mount";
    folder = disk.path() + QLatin1Char('/');
    // Larger slides, so each image takes several pages.
    const QSize size(960, 720);
    // Room for the first two images exactly, in whole pages.
    qint64 room = 0;
    // The room mirrors slides 1 and 2: each is filled with its FakeSlideColour, encoded at the
    // default quality, and rounded up to whole 4096-byte pages, so a 10,000-byte image takes
    // 12,288.
    for (int k = 1; k <= 2; ++k) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(FakeSlideColour(k));
        room += (EncodeJpeg(picture, ImageFormat::kDefaultQuality).size() + 4095) / 4096 * 4096;
    }
    {
        // The disk is filled with raw writes until one comes up short, then the file is cut back
        // by room bytes, freeing exactly that room.
        const int fd = ::open(QFile::encodeName(folder + "mine.bin").constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        qint64 filled = 0;
        while (::write(fd, block.constData(), block.size()) == block.size()) filled += block.size();
        // The disk must have held more than room, or the cut would go below zero.
        ASSERT_GT(filled, room);
        ASSERT_EQ(::ftruncate(fd, filled - room), 0);
        ::close(fd);
    }
    const QByteArray mine = contents(folder + "mine.bin");
    powerpoint.beginJob(ImageFormat());
    // Eight slides; slide 3 is the first without room.
    powerpoint.SaveEachSlideAsImage(deck("X.pptx", 8, size));
    ASSERT_EQ(prompts.failureTexts().size(), 1) << prompts.texts().join('\n').toStdString();
    // The same slide as one at a time: the images reach the disk in slide order.
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        "Cannot save the image. GDI+ Error:37 (no space left on the disk for \"X_Slide3.jpg\") "
        "Nothing more is saved.\r\n"))
        << prompts.failureTexts()[0].toStdString();
    EXPECT_EQ(prompts.reportedLines(), QStringList{"132"});
    EXPECT_TRUE(powerpoint.jobEnded());
    // Two slide images count as written, and both stay as complete JPEGs.
    EXPECT_EQ(powerpoint.slideImagesWritten(), 2);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"mine.bin", "X_Slide1.jpg", "X_Slide2.jpg"}));
    EXPECT_EQ(contents(folder + "mine.bin"), mine);
    for (int k = 1; k <= 2; ++k) {
        const QString name = folder + QStringLiteral("X_Slide%1.jpg").arg(k);
        EXPECT_TRUE(isJpeg(name)) << k;
        EXPECT_EQ(QImage(name).size(), size) << k;
    }
}

// A program ended while images are still being written (a signal, a crash) leaves nothing of
// them in the user's folder: an image has no name until it is complete.
TEST(OutputFileTest, AnImageBeingWrittenHasNoNameInTheFolder) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("talk_Slide1.jpg"));
    {
        // Until commit, the written and finished bytes have no entry in the folder at all, hidden
        // or system ones included.
        OutputFile file(target);
        file.write(QByteArray(4096, 'x'));
        file.finish();
        EXPECT_EQ(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
        // commit gives the file its name, with all 4096 bytes.
        file.commit();
    }
    EXPECT_EQ(QDir(folder.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("talk_Slide1.jpg")});
    EXPECT_EQ(QFileInfo(target).size(), 4096);
}

// An output folder that stops taking files in the middle of a job (its file system remounted
// read-only, as one with errors is): one report naming the folder and the cause, and nothing
// more is tried, rather than one failed write per image of every deck.
TEST_F(UserFiles, AFolderThatTurnsReadOnlyMidJobIsOneReport) {
    // A 1m file system with an out folder on it, used as the output folder.
    SmallDisk disk(QStringLiteral("1m"));
    if (!disk.mounted()) GTEST_SKIP() << "a small file system needs root and mount";
    ASSERT_TRUE(QDir(disk.path()).mkdir("out"));
    folder = disk.path() + QStringLiteral("/out/");
    powerpoint.beginJob(ImageFormat());
    // A first deck saves normally before the file system turns read-only.
    powerpoint.SaveEachSlideAsImage(deck("W.pptx", 1));
    ASSERT_TRUE(prompts.messages.empty()) << prompts.texts().join('\n').toStdString();
    ASSERT_TRUE(disk.makeReadOnly());
    // Both later decks fail; the one report comes from X's first image, and Y is never tried.
    powerpoint.SaveEachSlideAsImage(deck("X.pptx", 3));
    powerpoint.SaveEachSlideAsImage(deck("Y.pptx", 2));
    ASSERT_EQ(prompts.failureTexts().size(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.failureTexts()[0].startsWith(
        QStringLiteral("Cannot save the image. GDI+ Error:37 (\"X_Slide1.jpg\" is on a read-only "
                       "file system) No image can be saved in the folder \"%1/out\" (Read-only "
                       "file system). Nothing more is saved.\r\n")
            .arg(disk.path())))
        << prompts.failureTexts()[0].toStdString();
    EXPECT_TRUE(powerpoint.jobEnded());
    // No second slide of X is copied after the first write fails.
    EXPECT_EQ(engine.log.count("copy 2"), 0);
    // W's image, saved before, stays.
    EXPECT_EQ(QDir(disk.path() + "/out").entryList(QDir::Files | QDir::Hidden),
              QStringList{"W_Slide1.jpg"});
}
