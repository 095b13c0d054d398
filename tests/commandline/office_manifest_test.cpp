// The manifest of a job run by the program itself through the real office: every field against
// the deck the test wrote and the files the program wrote; and the manifest of a job ended by a
// signal.
#include "common/json_path.h"
#include "common/paths.h"
#include "support/deck_fixtures.h"
#include "support/program_with_bytes.h"
#include "support/suite_decks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using slidevane::testing::RunProgramWithBytes;
using slidevane::testing::SuiteDecks;

namespace {

// Titles in the title placeholder, text in frames and a table, notes, and a hidden slide.
DeckDesign talkDesign() {
    // Three slides: a titled first slide with body and notes, a hidden second slide, and a third
    // slide holding only a title and a table.
    DeckDesign deck;
    SlideDesign first;
    first.title = QStringLiteral("Annual review 2026");
    first.titlePlaceholder = true;
    first.body = QStringLiteral("Revenue grew\nCosts held level");
    first.notes = QStringLiteral("Welcome everyone\nIntroduce the team");
    SlideDesign hidden;
    hidden.title = QStringLiteral("Secret plan");
    hidden.titlePlaceholder = true;
    hidden.body = QStringLiteral("Not for the public");
    hidden.notes = QStringLiteral("Hidden notes");
    hidden.hidden = true;
    SlideDesign third;
    // Accented letters, curly quotes, an ampersand and angle brackets, to show they reach the
    // manifest unchanged.
    third.title = QStringLiteral("R\u00e9sum\u00e9 \u201cquoted\u201d & <tagged>");
    third.titlePlaceholder = true;
    third.table = {0.5, 2.0, 6.0, 1.5};
    // Two rows of two cells, which the manifest's text gives back as "Region\tSales\nNorth\t12":
    // cells split by tabs, rows by newlines.
    third.tableRows = {{QStringLiteral("Region"), QStringLiteral("Sales")},
                       {QStringLiteral("North"), QStringLiteral("12")}};
    deck.slides = {first, hidden, third};
    return deck;
}

// What the office should read of each slide: title, text, notes.
struct Said {
    // What a slide's manifest record must hold; "" where the slide has no notes.
    const char* title;
    const char* text;
    const char* notes;
};

// Reads a file by its raw path bytes with POSIX open and read, so a name that is not UTF-8 reaches
// the file system unchanged; gives an empty array if open fails.
QByteArray fileBytes(const QByteArray& path) {
    QByteArray contents;
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return contents;
    char buffer[65536];
    // Reads 64 KiB at a time until read returns 0 at the end or -1 on an error, keeping whatever
    // was read.
    for (ssize_t n; (n = ::read(descriptor, buffer, sizeof buffer)) > 0;)
        contents.append(buffer, n);
    ::close(descriptor);
    return contents;
}

// A parse error is recorded as a non-fatal failure and the test goes on; document.object() is then
// empty, so later lookups give empty values.
QJsonObject parsedFile(const QByteArray& path) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(fileBytes(path), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Three decks made once per suite, in this order: [0] the talk design, [1] a 2-slide deck, [2] a
// 40-slide deck.
class OfficeManifest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        decks = std::make_unique<SuiteDecks>(
            QList<std::pair<QString, DeckDesign>>{{QStringLiteral("talk"), talkDesign()},
                                                  {QStringLiteral("short"), manySlidesDeck(2)},
                                                  {QStringLiteral("long"), manySlidesDeck(40)}});
    }
    static void TearDownTestSuite() { decks.reset(); }

    static inline std::unique_ptr<SuiteDecks> decks;
    QTemporaryDir out;
};

}  // namespace

// Runs twice, with hidden slides included and then skipped. Each time the manifest must list the
// single deck with 3 slides and match each image's path, size, byte count and SHA-256 to the file
// on disk.
TEST_F(OfficeManifest, EveryFieldIsWhatTheDeckAndTheImagesHold) {
    // The deck under a name that is not UTF-8.
    QTemporaryDir tree;
    const QByteArray deck = QFile::encodeName(tree.path()) + "/caf\xe9 talk.pptx";
    ASSERT_TRUE(QFile::copy((*decks)[0], tree.filePath("plain.pptx")));
    ASSERT_EQ(
        ::rename(QFile::encodeName(tree.filePath("plain.pptx")).constData(), deck.constData()), 0);
    const QByteArray output = QFile::encodeName(out.path());
    const QByteArray manifest = output + "/manifest.json";
    const Said said[] = {
        {"Annual review 2026", "Revenue grew\nCosts held level",
         "Welcome everyone\nIntroduce the team"},
        {"Secret plan", "Not for the public", "Hidden notes"},
        {"R\u00e9sum\u00e9 \u201cquoted\u201d & <tagged>", "Region\tSales\nNorth\t12", ""},
    };
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "--hidden skip" : "--hidden include");
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        const auto [status, stderrText] =
            RunProgramWithBytes({deck, "--output", output, "--manifest", manifest, "--hidden",
                                 skip ? "skip" : "include"});
        EXPECT_EQ(status, 0) << stderrText.constData();
        const QJsonObject document = parsedFile(manifest);
        EXPECT_TRUE(document.value("complete").toBool());
        EXPECT_EQ(document.value("image_format").toString(), "jpeg");
        const QJsonArray decksDone = document.value("decks").toArray();
        ASSERT_EQ(decksDone.size(), 1);
        const QJsonObject record = decksDone.at(0).toObject();
        // The path is checked two ways: JsonPath and PathBytes must give back the raw bytes, while
        // the "path" string is the display form from DisplayPath.
        EXPECT_EQ(PathBytes(JsonPath(record, "path")), deck);
        EXPECT_EQ(record.value("path").toString(), DisplayPath(PathFromBytes(deck)));
        EXPECT_EQ(record.value("status").toString(), "saved");
        // slide_count stays 3 even when the hidden slide is skipped.
        EXPECT_EQ(record.value("slide_count").toInt(), 3);
        const QJsonArray slides = record.value("slides").toArray();
        ASSERT_EQ(slides.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            const QJsonObject slide = slides.at(i).toObject();
            // Slide 2 (index 1) is the hidden one.
            const bool hidden = i == 1;
            EXPECT_EQ(slide.value("number").toInt(), i + 1);
            EXPECT_EQ(slide.value("hidden").toBool(), hidden);
            const QByteArray image =
                output + "/caf\xe9 talk_Slide" + QByteArray::number(i + 1) + ".jpg";
            if (skip && hidden) {
                // Neither its image nor its words.
                EXPECT_TRUE(slide.value("image").isNull());
                EXPECT_FALSE(slide.contains("title"));
                EXPECT_FALSE(slide.contains("text"));
                EXPECT_FALSE(slide.contains("notes"));
                struct stat info {};
                // A failed stat shows that no image was written for the skipped slide.
                EXPECT_NE(::stat(image.constData(), &info), 0);
                continue;
            }
            EXPECT_EQ(slide.value("title").toString(), QString::fromUtf8(said[i].title));
            EXPECT_EQ(slide.value("text").toString(), QString::fromUtf8(said[i].text));
            EXPECT_EQ(slide.value("notes").toString(), QString::fromUtf8(said[i].notes));
            const QJsonObject facts = slide.value("image").toObject();
            EXPECT_EQ(PathBytes(JsonPath(facts, "path")), image);
            const QByteArray bytes = fileBytes(image);
            ASSERT_FALSE(bytes.isEmpty());
            const QImage picture = QImage::fromData(bytes);
            // 960x720 is the 4:3 size at the default resolution.
            EXPECT_EQ(picture.size(), QSize(960, 720));
            EXPECT_EQ(facts.value("width").toInt(), picture.width());
            EXPECT_EQ(facts.value("height").toInt(), picture.height());
            // toInteger reads the count as a 64-bit value.
            EXPECT_EQ(facts.value("bytes").toInteger(), bytes.size());
            EXPECT_EQ(facts.value("sha256").toString(),
                      QString::fromLatin1(
                          QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        }
        const QJsonObject summary = document.value("summary").toObject();
        EXPECT_EQ(summary.value("files").toInt(), 1);
        // Two images when the hidden slide is skipped, three when it is included; the one deck
        // counts as one file.
        EXPECT_EQ(summary.value("images").toInt(), skip ? 2 : 3);
        EXPECT_EQ(summary.value("failed").toInt(), 0);
        // The names are not UTF-8, so they are removed by their bytes before the next pass;
        // without this the skip pass would still find the hidden slide's image from the include
        // pass, and its stat check would fail.
        for (int k = 1; k <= 3; ++k)
            ::unlink((output + "/caf\xe9 talk_Slide" + QByteArray::number(k) + ".jpg").constData());
    }
    ::unlink(deck.constData());
}

// A joined image is in the manifest once, with the facts of the file.
TEST_F(OfficeManifest, AJoinedImageIsRecordedWithItsFile) {
    // One deck joined top to bottom as PNG with its hidden slide skipped, which gives a single
    // talk.png.
    const QString manifest = out.filePath("m.json");
    const auto [status, said] = RunProgramWithBytes(
        {QFile::encodeName((*decks)[0]), "--joined", "top-to-bottom", "--hidden", "skip",
         "--format", "png", "--output", QFile::encodeName(out.path()), "--manifest",
         QFile::encodeName(manifest)});
    EXPECT_EQ(status, 0) << said.constData();
    const QJsonObject record =
        parsedFile(QFile::encodeName(manifest)).value("decks").toArray().at(0).toObject();
    const QJsonObject joined = record.value("joined_image").toObject();
    EXPECT_EQ(joined.value("path").toString(), out.filePath("talk.png"));
    const QByteArray bytes = fileBytes(QFile::encodeName(out.filePath("talk.png")));
    // Two slides shown, the hidden one left out.
    const QImage picture = QImage::fromData(bytes);
    // Two 720-high slides give an expected height of 2 x 720 + 3 = 1443.
    EXPECT_EQ(picture.size(), QSize(960, 2 * 720 + 3));
    EXPECT_EQ(joined.value("width").toInt(), picture.width());
    EXPECT_EQ(joined.value("height").toInt(), picture.height());
    EXPECT_EQ(joined.value("bytes").toInteger(), bytes.size());
    EXPECT_EQ(
        joined.value("sha256").toString(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    // Each slide's own image is null; the joined file is the only image recorded.
    for (const QJsonValue& slide : record.value("slides").toArray())
        EXPECT_TRUE(slide.toObject().value("image").isNull());
}

// Ended by SIGTERM while the second deck is being saved, the program leaves a manifest of the
// first deck alone, marked incomplete.
TEST_F(OfficeManifest, AJobEndedByASignalLeavesTheDecksDone) {
    // The short deck, then the long one, with one office. Once the long deck's first image
    // appears, SIGTERM is sent; the program must exit with 128 + SIGTERM and leave a manifest
    // holding only the short deck.
    const QString manifest = out.filePath("m.json");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.setProgram(QStringLiteral(SLIDEVANE_BINARY_DIR "/slidevane"));
    // "--offices 1" works the decks one after the other, so the long deck's first image can only
    // appear after the short deck is done.
    program.setArguments({(*decks)[1], (*decks)[2], QStringLiteral("--offices"),
                          QStringLiteral("1"), QStringLiteral("--output"), out.path(),
                          QStringLiteral("--manifest"), manifest});
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    // The second deck's first image is there only once the first deck is done.
    const QString sign = out.filePath("long_Slide1.jpg");
    // Polls every 1 ms for up to 120000 tries, and stops early if the program has ended.
    for (int i = 0; i < 120000 && !QFile::exists(sign) && program.state() == QProcess::Running; ++i)
        QThread::msleep(1);
    // If the image never appeared, the program's error output is shown with the failure.
    ASSERT_TRUE(QFile::exists(sign)) << program.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    // 128 plus the signal number is the usual exit code for a signal; with SIGTERM's 15 on Linux
    // that is 143.
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    const QJsonObject document = parsedFile(QFile::encodeName(manifest));
    EXPECT_FALSE(document.value("complete").toBool());
    const QJsonArray decksDone = document.value("decks").toArray();
    ASSERT_EQ(decksDone.size(), 1) << QJsonDocument(document).toJson().constData();
    const QJsonObject first = decksDone.at(0).toObject();
    // The deck names here are UTF-8, so the plain string path is compared directly.
    EXPECT_EQ(first.value("path").toString(), (*decks)[1]);
    EXPECT_EQ(first.value("status").toString(), "saved");
    const QJsonArray slides = first.value("slides").toArray();
    ASSERT_EQ(slides.size(), 2);
    for (int k = 1; k <= 2; ++k) {
        const QJsonObject image = slides.at(k - 1).toObject().value("image").toObject();
        EXPECT_EQ(image.value("path").toString(),
                  out.filePath(QStringLiteral("short_Slide%1.jpg").arg(k)));
        // The recorded byte count equals the file's size on disk, so each recorded image was
        // written whole.
        EXPECT_EQ(image.value("bytes").toInteger(),
                  QFileInfo(image.value("path").toString()).size());
    }
    // The summary counts only the two images of the finished deck.
    EXPECT_EQ(document.value("summary").toObject().value("images").toInt(), 2);
    // Nothing of the manifest's writing is left behind.
    EXPECT_TRUE(QDir(out.path())
                    .entryList({QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}
