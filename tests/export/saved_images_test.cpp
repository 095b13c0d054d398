// Whether a deck's images are already saved, told from the output folder alone: every image
// the option gives it, a regular file newer than the deck, and for each slide as an image the
// completion mark of that very deck on its first image.
#include "export/saved_images.h"
#include "common/paths.h"
#include "export/completion_mark.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;

namespace {

// When the deck was last changed; images are written a minute before or after it.
constexpr time_t kDeckTime = 1'700'000'000;

// Writes the bytes to path, replacing any earlier contents, then sets its access and modification
// times to exactly `changed` seconds. Each case is then newer or older than kDeckTime by a known
// amount, whatever the clock says. A failed open or time change is a fatal failure that returns
// from this helper only. With flags 0, utimensat follows a link at path.
void writeFile(const QString& path, const QByteArray& bytes, time_t changed) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const timespec times[2] = {{changed, 0}, {changed, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathBytes(path).constData(), times, 0), 0);
}

// Each test gets its own empty deck folder and output folder; SetUp writes the deck stamped
// kDeckTime, the time every image is placed before or after.
class SavedImagesTest : public ::testing::Test {
  protected:
    void SetUp() override { writeFile(deck(), "deck", kDeckTime); }
    // Two dots in the name: the image base keeps the first, so images are named talk.v2_SlideN.jpg
    // or talk.v2.png.
    QString deck() const { return decks.filePath(QStringLiteral("talk.v2.pptx")); }
    // Ends in a separator because image() and the find calls use it as a prefix to which names are
    // appended.
    QString folder() const { return out.path() + QLatin1Char('/'); }
    QString image(const char* name) const { return folder() + QString::fromUtf8(name); }
    // Images of the deck's slides `slides`, written after the deck, marked as a finished run
    // marks them.
    void saveEach(const QList<qint16>& slides, bool mark = true) {
        // The record's slide count is the number of images given, so {2, 4} records two slides,
        // with images 2 and 4 in the given order.
        DeckRecord record{deck(), static_cast<qint32>(slides.size()), {}};
        for (const qint16 k : slides) {
            const QString name = folder() + QStringLiteral("talk.v2_Slide%1.jpg").arg(k);
            // A minute after the deck, so each image is newer than it.
            writeFile(name, "image", kDeckTime + 60);
            record.images << ImageRecord{name, k};
        }
        // The mark is put by the same markComplete a finished run would call, with the deck's
        // version as it is now; 0 means it was put. Passing mark = false leaves the images as a
        // killed run would.
        if (mark) {
            ASSERT_EQ(SavedImages(SaveOption::EachSlide, 0, QStringLiteral(".jpg"))
                          .markComplete(fs, record, *FileVersion::Of(deck())),
                      0);
        }
    }

    // Holds only the deck, apart from out, so the output folder has nothing but what a case puts
    // there.
    QTemporaryDir decks;
    QTemporaryDir out;
    // The file system through which marks are put, here and by PutCompletionMark.
    LocalFileSystem fs;
};

}  // namespace

TEST_F(SavedImagesTest, EachSlideCountsOnlyADeckFinishedAsItIsNow) {
    // Moves the image to <name>.real and puts a symbolic link at its name, so reading the name
    // gives the same bytes and times while the entry itself is a link.
    const auto linkInPlace = [this](const char* name) {
        const QString path = image(name);
        ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".real")));
        ASSERT_TRUE(QFile::link(path + QStringLiteral(".real"), path));
    };
    // Each case builds one state of the output folder from scratch; saved is whether find should
    // return images for it.
    const struct {
        const char* what;
        std::function<void()> make;
        bool saved;
    } cases[] = {
        {"every slide written and marked",
         [&] {
             saveEach({1, 2, 3});
         },
         true},
        {"hidden slides left out, so the first image is of slide 2",
         [&] {
             saveEach({2, 4});
         },
         true},
        {"a run killed at slide 2 of 3: no mark",
         [&] {
             saveEach({1, 2}, false);
         },
         false},
        {"slide 1 written again by a run that was killed after it",
         [&] {
             saveEach({1, 2, 3});
             // A rewrite is a new file put in place, which has no mark.
             writeFile(image("talk.v2_Slide1.jpg.part"), "new", kDeckTime + 120);
             // Removing first and renaming the .part file over the name leaves a different file
             // there, without the mark, though it is two minutes newer than the deck.
             ASSERT_TRUE(QFile::remove(image("talk.v2_Slide1.jpg")));
             ASSERT_TRUE(
                 QFile::rename(image("talk.v2_Slide1.jpg.part"), image("talk.v2_Slide1.jpg")));
         },
         false},
        {"one image gone",
         [&] {
             saveEach({1, 2, 3});
             // The mark still names slides 1 to 3, so the missing third image makes the set
             // unsaved.
             QFile::remove(image("talk.v2_Slide3.jpg"));
         },
         false},
        {"one image older than the deck",
         [&] {
             saveEach({1, 2, 3});
             // The mark on slide 1's image stays; slide 2's age alone makes the set unsaved.
             writeFile(image("talk.v2_Slide2.jpg"), "image", kDeckTime - 60);
         },
         false},
        {"the deck changed since (size and time)",
         [&] {
             saveEach({1, 2, 3});
             // Same time, longer contents: the deck's size no longer matches the version the mark
             // was put with.
             writeFile(deck(), "deck, longer", kDeckTime);
         },
         false},
        {"a link in place of a later image",
         [&] {
             saveEach({1, 2, 3});
             // The contents and times behind the link are unchanged, so only the link itself can
             // fail this case.
             linkInPlace("talk.v2_Slide2.jpg");
         },
         false},
        {"a link in place of the marked image",
         [&] {
             saveEach({1, 2, 3});
             linkInPlace("talk.v2_Slide1.jpg");
         },
         false},
        {"a folder in place of an image",
         [&] {
             saveEach({1, 2, 3});
             QFile::remove(image("talk.v2_Slide3.jpg"));
             QDir().mkdir(image("talk.v2_Slide3.jpg"));
         },
         false},
        {"the mark of another deck of the same base name",
         [&] {
             // The images are left unmarked and given a mark naming talk.v2.odp with this deck's
             // version: same base name, same version, so the deck name in the mark is all that
             // tells the two decks apart.
             saveEach({1, 2, 3}, false);
             CompletionMark mark{"talk.v2.odp", *FileVersion::Of(deck()), {1, 2, 3}};
             ASSERT_EQ(PutCompletionMark(fs, image("talk.v2_Slide1.jpg"), mark), 0);
         },
         false},
        {"nothing saved", [] {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The output folder is emptied and the deck rewritten before each case, undoing what the
        // previous case did to either, the longer deck included.
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        writeFile(deck(), "deck", kDeckTime);
        c.make();
        const std::optional<QStringList> found =
            SavedImages(SaveOption::EachSlide, 0, QStringLiteral(".jpg")).find(deck(), folder());
        // Only whether images were found is checked here; which ones are checked below.
        EXPECT_EQ(found.has_value(), c.saved);
    }
    // The images found are the ones the mark names.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    writeFile(deck(), "deck", kDeckTime);
    // With slide 1 left out, find must not expect talk.v2_Slide1.jpg; the result lists slide 2,
    // then slide 4.
    saveEach({2, 4});
    EXPECT_EQ(SavedImages(SaveOption::EachSlide, 0, QStringLiteral(".jpg")).find(deck(), folder()),
              (QStringList{image("talk.v2_Slide2.jpg"), image("talk.v2_Slide4.jpg")}));
    // Another format's images are not these.
    EXPECT_FALSE(
        SavedImages(SaveOption::EachSlide, 0, QStringLiteral(".png")).find(deck(), folder()));
}

// Options that give one image need no mark: only a regular file at the option's name, strictly
// newer than the deck, counts.
TEST_F(SavedImagesTest, OneImageOptionsNeedTheirOneFileNewerThanTheDeck) {
    const struct {
        SaveOption save;
        // The slide given to SavedImages; only XSlide uses it, and 7 gives talk.v2_Slide7.png. The
        // fixed-slide and joined options ignore it, as their names show.
        qint16 slide;
        const char* name;  // the one image the option gives
    } options[] = {{SaveOption::FirstSlide, 0, "talk.v2_Slide1.png"},
                   {SaveOption::SecondSlide, 0, "talk.v2_Slide2.png"},
                   {SaveOption::XSlide, 7, "talk.v2_Slide7.png"},
                   {SaveOption::AllSlidesAsOne, 0, "talk.v2.png"}};
    // An image stamped exactly kDeckTime fails, so newer is strict; a link to a newer file fails
    // although its target alone would pass.
    const struct {
        const char* what;
        time_t changed;  // 0: no file
        bool link;
        bool saved;
    } states[] = {{"newer", kDeckTime + 1, false, true},
                  {"as old as the deck", kDeckTime, false, false},
                  {"older", kDeckTime - 60, false, false},
                  {"missing", 0, false, false},
                  {"a link to a newer file", kDeckTime + 60, true, false}};
    for (const auto& option : options) {
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(option.name) + ": " + state.what);
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());
            const QString name = image(option.name);
            // A link case writes the real file at <name>.real and links the name to it.
            if (state.changed != 0) {
                writeFile(state.link ? name + QStringLiteral(".real") : name, "image",
                          state.changed);
                if (state.link) {
                    ASSERT_TRUE(QFile::link(name + QStringLiteral(".real"), name));
                }
            }
            const std::optional<QStringList> found =
                SavedImages(option.save, option.slide, QStringLiteral(".png"))
                    .find(deck(), folder());
            EXPECT_EQ(found.has_value(), state.saved);
            // The one path returned is the option's image at its full name in the folder.
            if (found) {
                EXPECT_EQ(*found, QStringList{name});
            }
        }
    }
}

// The base keeps everything before the last dot, except that a leading dot does not start an
// extension: .hidden stays whole while .x.pptx gives .x, deck. gives deck, and a..pptx gives a.
// with one dot kept.
TEST(SavedImages, ImageBasesAreTheExportsOwn) {
    const struct {
        const char* file;
        const char* base;
    } cases[] = {{"talk.pptx", "talk"},  {"Talk.v2.pptx", "Talk.v2"}, {"deckA", "deckA"},
                 {".hidden", ".hidden"}, {".x.pptx", ".x"},           {"deck.", "deck"},
                 {"a..pptx", "a."}};
    for (const auto& c : cases)
        EXPECT_EQ(SavedImages::ImageBase(QString::fromUtf8(c.file)), QString::fromUtf8(c.base))
            << c.file;
}

TEST(CompletionMarks, ReadBackAsWrittenAndRefuseWhatTheyDoNotKnow) {
    const CompletionMark mark{
        "a talk with blanks.pptx", {12345, 1700000000, 987654321}, {1, 2, 3, 5, 7, 8, 9}};
    // The text is the format tag, then the three version numbers with the last two joined by a
    // dot, then the slide list with runs of consecutive numbers written as ranges (1,2,3 becomes
    // 1-3), and the deck name last, so its blanks need no quoting.
    EXPECT_EQ(mark.text(),
              "slidevane-saved-1 12345 1700000000.987654321 1-3,5,7-9 a talk with blanks.pptx");
    const std::optional<CompletionMark> back = CompletionMark::FromText(mark.text());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->deckName, mark.deckName);
    EXPECT_EQ(back->deck, mark.deck);
    EXPECT_EQ(back->slides, mark.slides);
    // Refused in turn: an empty text, an unknown format tag, no deck name, a time without its
    // fraction, a falling range, slides out of order, slide 0, and a first number that is not a
    // number.
    for (const char* text : {"", "slidevane-saved-2 1 2.3 1 x", "slidevane-saved-1 1 2.3 1",
                             "slidevane-saved-1 1 2 1 x", "slidevane-saved-1 1 2.3 3-1 x",
                             "slidevane-saved-1 1 2.3 2,1 x", "slidevane-saved-1 1 2.3 0 x",
                             "slidevane-saved-1 x 2.3 1 x"})
        EXPECT_FALSE(CompletionMark::FromText(text)) << text;
}
