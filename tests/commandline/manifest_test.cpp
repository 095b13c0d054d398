// The manifest: its JSON, whatever the names and texts hold; where it may be written; when it is
// written.
#include "commandline/job_manifest.h"
#include "commandline/manifest_json.h"
#include "common/json_path.h"
#include "common/paths.h"
#include "support/as_ordinary_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// Parses the bytes and records a non-fatal test failure carrying Qt's own error text when they are
// not valid JSON; on a failure, or when the top level is not an object, it hands back an empty
// object, so the checks that follow fail instead of crashing.
QJsonObject parsed(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// A file that cannot be opened yields no bytes, which `parsed` then reports as a parse error.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Whatever a deck is named and its slides say, the document parses and gives back every byte of
// the names and every character of the texts.
TEST(ManifestJson, OddNamesAndTextsComeBackExactly) {
    // Paths are kept as raw bytes, so names that are not valid UTF-8 can be fed in and compared
    // byte for byte after the round trip; texts are QStrings because JSON carries characters, not
    // bytes.
    const struct {
        const char* what;
        QByteArray pathBytes;
        QString text;
    } cases[] = {
        {"plain", "/decks/talk.pptx", QStringLiteral("Quarterly figures")},
        {"Latin-1 name", "/decks/caf\xe9 \xfc.pptx", QStringLiteral("Caf\u00e9")},
        {"broken UTF-8", "/decks/\xc3(\xff\xfe.pptx", QStringLiteral("\u65e5\u672c\u8a9e")},
        {"quotes and backslashes", "/decks/\"a\\b\".pptx",
         QStringLiteral("say \"hi\" \\ and /slash/")},
        {"control characters", "/decks/tab\there\x01\x1f.pptx",
         QStringLiteral("line\nnext\ttab\r\x01\x1f end")},
        {"beyond the basic plane", "/decks/\xf0\x9f\x93\x8a.pptx",
         QStringLiteral("\U0001F4CA chart \u202Eright to left")},
        {"empty text", "/decks/e.pptx", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = PathFromBytes(c.pathBytes);
        ManifestDeck deck;
        deck.record.path = path;
        deck.record.slideCount = 2;
        // The body is the text doubled, so a swap between title, text and notes would show. The
        // second slide is hidden, has empty strings and has no image entry.
        deck.record.slides = {{1, false, c.text, c.text + c.text, c.text},
                              {2, true, QString(), QString(), QString()}};
        deck.record.images = {{path + QStringLiteral("_Slide1.jpg"), 1, 640, 480, 1234,
                               QByteArray::fromHex("00ff10")}};
        deck.reports = {QStringLiteral("talk: ") + c.text};
        const QJsonObject document =
            parsed(ManifestDocument({QStringLiteral("/out/"), QStringLiteral("jpeg")},
                                    {ManifestDeckJson(deck)}, {.files = 1, .images = 1}, true));
        const QJsonObject object = document.value("decks").toArray().at(0).toObject();
        EXPECT_EQ(PathBytes(JsonPath(object, "path")), c.pathBytes);
        EXPECT_EQ(object.value("status").toString(), "saved");
        EXPECT_EQ(object.value("slide_count").toInt(), 2);
        EXPECT_EQ(object.value("reports").toArray().at(0).toString(),
                  QStringLiteral("talk: ") + c.text);
        const QJsonArray slides = object.value("slides").toArray();
        ASSERT_EQ(slides.size(), 2);
        const QJsonObject first = slides.at(0).toObject();
        EXPECT_EQ(first.value("number").toInt(), 1);
        EXPECT_FALSE(first.value("hidden").toBool());
        EXPECT_EQ(first.value("title").toString(), c.text);
        EXPECT_EQ(first.value("text").toString(), c.text + c.text);
        EXPECT_EQ(first.value("notes").toString(), c.text);
        const QJsonObject image = first.value("image").toObject();
        // The image path is the deck path plus a suffix, so the suffix must be joined onto the raw
        // bytes without disturbing them.
        EXPECT_EQ(PathBytes(JsonPath(image, "path")), c.pathBytes + "_Slide1.jpg");
        EXPECT_EQ(image.value("width").toInt(), 640);
        EXPECT_EQ(image.value("height").toInt(), 480);
        EXPECT_EQ(image.value("bytes").toInteger(), 1234);
        EXPECT_EQ(image.value("sha256").toString(), "00ff10");
        const QJsonObject second = slides.at(1).toObject();
        EXPECT_TRUE(second.value("hidden").toBool());
        // A missing key reads as Undefined, and `isNull()` is false for that, so this passes only
        // if slide 2's image is written as an explicit JSON null.
        EXPECT_TRUE(second.value("image").isNull());
        EXPECT_TRUE(document.value("complete").toBool());
        EXPECT_EQ(document.value("summary").toObject().value("images").toInt(), 1);
    }
}

// A hidden slide skipped for privacy is not published by its words; one kept is.
TEST(ManifestJson, TheWordsOfASkippedHiddenSlideStayOut) {
    // The slide is hidden in both rounds; only `hiddenSkipped` decides whether its words appear.
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped);
        ManifestDeck deck;
        deck.record.path = QStringLiteral("/d/t.odp");
        deck.record.slideCount = 1;
        deck.record.slides = {
            {1, true, QStringLiteral("Secret"), QStringLiteral("plan"), QStringLiteral("notes")}};
        deck.hiddenSkipped = skipped;
        const QJsonObject slide = ManifestDeckJson(deck).value("slides").toArray().at(0).toObject();
        EXPECT_TRUE(slide.value("hidden").toBool());
        // `contains` is checked rather than an empty value, so a skipped slide must leave the keys
        // out altogether while still keeping `hidden`.
        EXPECT_EQ(slide.contains("title"), !skipped);
        EXPECT_EQ(slide.contains("text"), !skipped);
        EXPECT_EQ(slide.contains("notes"), !skipped);
    }
}

// Each family a deck asks for, what it is drawn with and the class of that drawing.
TEST(ManifestJson, EachFontOfTheDeckWithItsClass) {
    ManifestDeck deck;
    deck.record.path = QStringLiteral("/d/t.pptx");
    deck.record.slideCount = 1;
    const struct {
        FontUse font;
        const char* kind;
    } cases[] = {
        {{QStringLiteral("Carlito"), QStringLiteral("Carlito"), FontUse::Kind::Exact}, "exact"},
        {{QStringLiteral("Calibri"), QStringLiteral("Carlito"), FontUse::Kind::MetricCompatible},
         "metric-compatible"},
        {{QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), FontUse::Kind::Replaced},
         "replaced"},
        {{QStringLiteral("Nobody's \"Face\""), QStringLiteral("DejaVu Sans"),
          FontUse::Kind::Fallback},
         "fallback"},
    };
    // The fonts are appended in table order, and the loop below compares by index, so the manifest
    // must keep that order.
    for (const auto& c : cases) deck.record.fonts << c.font;
    const QJsonArray fonts = ManifestDeckJson(deck).value("fonts").toArray();
    ASSERT_EQ(fonts.size(), std::size(cases));
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        const QJsonObject font = fonts.at(i).toObject();
        EXPECT_EQ(font.value("family").toString(), cases[i].font.family);
        EXPECT_EQ(font.value("drawn_with").toString(), cases[i].font.drawnWith);
        EXPECT_EQ(font.value("class").toString(), cases[i].kind);
    }
}

// Sets up an existing regular file, a subfolder, a named pipe and a symbolic link, then checks the
// message `problem()` gives for each kind of target.
TEST(JobManifest, AManifestThatCannotBeWrittenIsRefusedBeforeTheJob) {
    QTemporaryDir folder;
    const QString file = folder.filePath("old.json");
    QFile(file).open(QIODevice::WriteOnly);
    QDir().mkpath(folder.filePath("sub"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe")).constData(), 0600), 0);
    // The relative target "old.json" resolves inside the same folder, so the link leads to a
    // regular file; it is still refused, so the check looks at the link itself.
    ASSERT_EQ(::symlink("old.json", QFile::encodeName(folder.filePath("link")).constData()), 0);
    const struct {
        QString path;
        QString problem;  // empty: none
    } cases[] = {
        {folder.filePath("new.json"), {}},
        {file, {}},
        {folder.filePath("sub"), QStringLiteral("the manifest \"%1\" is a folder")},
        {folder.filePath("sub/"), QStringLiteral("--manifest needs a file, not a folder")},
        {folder.filePath("pipe"),
         QStringLiteral("the manifest \"%1\" is not a regular file; only one is replaced")},
        {folder.filePath("link"),
         QStringLiteral("the manifest \"%1\" is not a regular file; only one is replaced")},
        {folder.filePath("missing/m.json"),
         QStringLiteral("the folder of the manifest \"%1\" does not exist")},
        {folder.filePath("old.json/m.json"),
         QStringLiteral("the folder of the manifest \"%1\" does not exist")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // `value_or` turns "no problem" into an empty string, so it can be compared with the cases
        // whose expected problem is empty.
        const std::optional<QString> problem = JobManifest(c.path).problem();
        // Templates with %1 take the case's own path; for example, "sub" becomes `the manifest
        // "<folder>/sub" is a folder`, while "sub/" with its trailing slash gets the other
        // message.
        EXPECT_EQ(problem.value_or(QString()),
                  c.problem.contains("%1") ? c.problem.arg(c.path) : c.problem);
    }
}

TEST(JobManifest, AFolderAnOrdinaryUserMayNotWriteIsRefused) {
    QTemporaryDir folder;
    OpenToEveryone(QFile::encodeName(folder.path()));
    // 0755 lets others read and enter the folder but not create files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const QString path = folder.filePath("m.json");
    // The lambda returns the message as UTF-8 bytes; an empty optional means there was no other
    // user to become.
    const std::optional<QByteArray> said =
        RunAsOrdinaryUser([&] { return JobManifest(path).problem().value_or(QString()).toUtf8(); });
    if (!said) GTEST_SKIP() << "no other user to become (not root)";
    // The tail is the system's text for the failed write, here "Permission denied".
    EXPECT_EQ(QString::fromUtf8(*said),
              QStringLiteral("the manifest \"%1\" cannot be written: Permission denied").arg(path));
}

// Written once: at the end, or, stopped, with what was added by then; never before the job began.
TEST(JobManifest, WrittenOnceWithTheDecksAddedAndMarkedWhenStopped) {
    QTemporaryDir folder;
    const QString path = folder.filePath("m.json");
    QStringList said;
    const auto writeLine = [&](const QString& line) { said << line; };
    {
        // Stopping a manifest that never had `begin` called must leave no file behind.
        JobManifest manifest(path);
        manifest.writeStopped();
        EXPECT_FALSE(QFile::exists(path)) << "written before the job began";
    }
    JobManifest manifest(path);
    manifest.begin({folder.path(), QStringLiteral("png")});
    ManifestDeck deck;
    deck.record.path = QStringLiteral("/d/a.odp");
    manifest.addDeck(deck);
    manifest.setSummary({.files = 2, .images = 0, .failed = 0});
    // A stop after one deck writes the manifest at once, with `complete` false and the summary set
    // so far.
    manifest.writeStopped();
    QJsonObject document = parsed(readAll(path));
    EXPECT_FALSE(document.value("complete").toBool());
    EXPECT_EQ(document.value("decks").toArray().size(), 1);
    EXPECT_EQ(document.value("image_format").toString(), "png");
    EXPECT_EQ(document.value("summary").toObject().value("files").toInt(), 2);
    // The end of the job after the stop changes nothing.
    deck.record.path = QStringLiteral("/d/b.odp");
    manifest.addDeck(deck);
    // `finish` hands back the exit code it was given, prints nothing and leaves the stopped
    // manifest as it was, still with one deck.
    EXPECT_EQ(manifest.finish(0, writeLine), 0);
    document = parsed(readAll(path));
    EXPECT_FALSE(document.value("complete").toBool());
    EXPECT_EQ(document.value("decks").toArray().size(), 1);
    EXPECT_TRUE(said.isEmpty());
    // Nothing but the manifest is left in its folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"m.json"});
}

TEST(JobManifest, AManifestThatCannotBeWrittenAtTheEndIsOneLineAndExitOne) {
    QTemporaryDir folder;
    const QString path = folder.filePath("m.json");
    JobManifest manifest(path);
    manifest.begin({folder.path(), QStringLiteral("jpeg")});
    // A folder took the manifest's place during the job.
    QDir().mkpath(path);
    QStringList said;
    // A successful job's exit code of 0 becomes 1, and exactly one line is reported through the
    // callback.
    EXPECT_EQ(manifest.finish(0, [&](const QString& line) { said << line; }), 1);
    EXPECT_EQ(said, QStringList{QStringLiteral("slidevane: the manifest \"%1\" was not written: "
                                               "\"%1\" is no longer a regular file.")
                                    .arg(path)});
    // The folder that took the manifest's place is left in place.
    EXPECT_TRUE(QFileInfo(path).isDir());
}
