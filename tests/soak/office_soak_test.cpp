// A few hundred small decks, a tenth of them damaged in different ways, through the save job
// with every save option and the real office: no hang, every damaged deck reported, every sound
// deck's images written, "Done." reached, and nothing of the office left afterwards.
#include "export/save_job_driver.h"
#include "export/save_options.h"
#include "mainwindow/form1.h"
#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// 180 sound decks plus the 20 damaged files built in makeDecks make 200, so the tenth checked in
// the test holds only with both counts as they are.
constexpr int kSoundDecks = 180;

// slides is 0 for a damaged file; otherwise it is the slide count the expected images are derived
// from.
struct SoakDeck {
    QString path;
    int slides = 0;  // 0: damaged
};

// Everything follows from the seed. Every third seed gets a 10 x 5.625 inch page, the others 10 x
// 7.5, and each deck has 1 + seed % 3 slides, so 1 to 3. E.g. seed 4 gives a 10 x 7.5 page with 2
// slides. Hues step with seed and slide, so neighbouring slides differ.
DeckDesign soundDeck(int seed) {
    DeckDesign deck;
    deck.inches = seed % 3 == 0 ? QSizeF(10.0, 5.625) : QSizeF(10.0, 7.5);
    const int slides = 1 + seed % 3;
    for (int i = 0; i < slides; ++i) {
        SlideDesign slide;
        slide.background = QColor::fromHsv((seed * 37 + i * 90) % 360, 40, 240);
        // The box moves one inch to the right on each further slide.
        slide.box = {1.0 + i, 1.5, 2.0, 1.5};
        slide.boxColour = QColor::fromHsv((seed * 53 + i * 120) % 360, 200, 180);
        slide.title = QStringLiteral("Soak deck %1, slide %2").arg(seed).arg(i + 1);
        deck.slides << slide;
    }
    return deck;
}

// A copy of a zip without one of its members, through the system's Python.
QString withoutMember(const QString& source, const QString& folder, const QString& name,
                      const QString& member) {
    // The copy is written under name in folder; Python gets source, copy and the member to drop as
    // sys.argv 1 to 3.
    const QString path = QDir(folder).filePath(name);
    QProcess python;
    // Every entry but the named member is written again with its own ZipInfo into a new deflated
    // archive, so the result is a readable zip lacking only that part.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "src = zipfile.ZipFile(sys.argv[1])\n"
                                 "dst = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                                 "for i in src.infolist():\n"
                                 "    if i.filename != sys.argv[3]:\n"
                                 "        dst.writestr(i, src.read(i.filename))\n"
                                 "dst.close()\n"),
                  source, path, member});
    // Waits up to 60 s; a failure is recorded, but the path is still returned.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
}

class OfficeSoak : public ::testing::Test {
  protected:
    // TMPDIR is saved on construction and restored on destruction, since useOwnTemporaryFolder
    // changes it for the whole process.
    OfficeSoak() : savedTmp(qgetenv("TMPDIR")) {}
    ~OfficeSoak() override { qputenv("TMPDIR", savedTmp); }
    // From here on the program's temporary files go to a folder of the test's own.
    void useOwnTemporaryFolder() { qputenv("TMPDIR", tmp.path().toLocal8Bit()); }

    // Builds every sound deck as pptx in one buildMany call, then 20 damaged files, some cut from
    // those decks, and mixes them into the list.
    QList<SoakDeck> makeDecks() {
        QList<std::pair<QString, DeckDesign>> designs;
        for (int seed = 0; seed < kSoundDecks; ++seed)
            designs.append(
                {QStringLiteral("sound %1").arg(seed, 3, 10, QLatin1Char('0')), soundDeck(seed)});
        const QString folder = decks.path();
        const QStringList paths = DeckBuilder().buildMany(folder, designs, DeckFormat::Pptx);
        QList<SoakDeck> all;
        // paths[i] is paired with designs[i]'s slide count, so the paths are taken in the designs'
        // order.
        for (qsizetype i = 0; i < paths.size(); ++i)
            all.append({paths[i], static_cast<int>(designs[i].second.slides.size())});

        QStringList damaged;
        // Seven truncated copies of the first deck, from 1% to 97% of its length.
        for (const double fraction : {0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.97})
            damaged << writeTruncatedCopy(
                paths[0], folder, QStringLiteral("cut %1.pptx").arg(fraction * 100), fraction);
        damaged << writeZeroByteFile(folder, QStringLiteral("empty.pptx"))
                << writeZeroByteFile(folder, QStringLiteral("empty.ppt"));
        damaged << writeRandomBytes(folder, QStringLiteral("noise.pptx"), 40000, 1)
                << writeRandomBytes(folder, QStringLiteral("noise.ppt"), 90000, 2)
                << writeRandomBytes(folder, QStringLiteral("noise.odp"), 5000, 3);
        // Readable zips lacking either the presentation part or the content-types listing.
        damaged << withoutMember(paths[1], folder, QStringLiteral("no presentation part.pptx"),
                                 QStringLiteral("ppt/presentation.xml"))
                << withoutMember(paths[2], folder, QStringLiteral("no content types.pptx"),
                                 QStringLiteral("[Content_Types].xml"));
        // Files named .pptx whose content is something else: plain text, a PNG picture, then an
        // ODF text document in single-XML form.
        damaged << writeTextFile(folder, QStringLiteral("letter.pptx"),
                                 QStringLiteral("Dear reader,\nthis is no presentation.\n"));
        {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::red);
            const QString png = QDir(folder).filePath(QStringLiteral("picture.pptx"));
            EXPECT_TRUE(picture.save(png, "PNG"));
            damaged << png;
        }
        damaged << writeTextFile(
            folder, QStringLiteral("text document.pptx"),
            QStringLiteral(
                "<?xml version=\"1.0\"?><office:document "
                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                "office:version=\"1.3\" "
                "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                "<office:body><office:text><text:p>Hello</text:p></office:text></office:body>"
                "</office:document>"));
        // A cut at 0.2% leaves almost only the start of deck 3.
        damaged << writeTruncatedCopy(paths[3], folder, QStringLiteral("cut header.pptx"), 0.002);
        damaged << writeRandomBytes(folder, QStringLiteral("noise 2.pptx"), 200, 4);
        // Deck 4 was built as pptx, so this 60% copy also has an extension that does not match its
        // content.
        damaged << writeTruncatedCopy(paths[4], folder, QStringLiteral("cut late.ppt"), 0.6);
        // Damaged decks spread through the list, a tenth of it.
        for (qsizetype i = 0; i < damaged.size(); ++i)
            all.insert(static_cast<qsizetype>((i * 9 + 5) % (all.size() + 1)), {damaged[i], 0});
        // The loop above puts damaged entry i at (i * 9 + 5) modulo the list's size plus one, e.g.
        // the first at 5 of 181 places, so the index always stays in range while spreading them
        // through the list.
        return all;
    }

    // tmp becomes the program's TMPDIR and must be empty at the end; decks holds the inputs, out
    // one image folder per option.
    QTemporaryDir tmp;
    QByteArray savedTmp;
    QTemporaryDir decks;
    QTemporaryDir out;
};

TEST_F(OfficeSoak, EveryOptionOverAFolderOfDecksSomeDamaged) {
    const QList<SoakDeck> all = makeDecks();
    int damagedCount = 0, slides = 0;
    for (const SoakDeck& d : all) {
        damagedCount += d.slides == 0;
        slides += d.slides;
    }
    // 20 damaged of 200 in all: exactly a tenth.
    ASSERT_EQ(damagedCount * 10, static_cast<int>(all.size()));  // a tenth

    // Set before the engine is made, so whatever the program puts in its temporary folder lands in
    // tmp.
    useOwnTemporaryFolder();
    FakeServices fakes;
    PrivateClipboard clipboard;
    QtEventLoop events;
    qint64 officePid = 0;
    {
        // The engine lives only in this scope; leaving it must end the office whose process id is
        // checked below.
        OfficeEngine engine(clipboard);
        qint16 imageLayout = 1;
        Form1 form(AppServices{engine, clipboard, fakes.prompts, fakes.fs, events, fakes.settings,
                               fakes.dialogs, fakes.shell, fakes.skin, [] {}, QString()},
                   imageLayout);
        form.Form_Load();
        for (const SoakDeck& d : all) form.addFile(d.path);
        // Samples the office's process id every 200 ms and keeps the largest, since it can no
        // longer be asked once the engine is gone.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { officePid = std::max(officePid, engine.officeProcessId()); });
        watch.start(200);

        for (const QString& option : SaveOptions()) {
            SCOPED_TRACE(option.toStdString());
            // Each option writes to its own folder, named by its index in SaveOptions(), so image
            // counts are never mixed.
            const QString folder =
                out.filePath(QString::number(SaveOptions().indexOf(option))) + QLatin1Char('/');
            QDir().mkpath(folder);
            form.Text3->setText(folder);
            form.Combo1->setCurrentText(option);
            fakes.prompts.messages.clear();
            // The answer to the one input prompt, used by the slide-number option.
            fakes.prompts.inputAnswers = {QStringLiteral("2")};  // "Enter X: "
            QElapsedTimer timer;
            timer.start();
            form.saveJob().PushButton2_Click();
            const double seconds = timer.elapsed() / 1000.0;

            const QStringList texts = fakes.prompts.texts();
            ASSERT_FALSE(texts.isEmpty());
            // "Done." as the last message shows the job got through every damaged file to its end.
            EXPECT_EQ(texts.last(), QStringLiteral("Done."));
            const QStringList failures = fakes.prompts.failureTexts();
            const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
            int expectedImages = 0;
            for (const SoakDeck& d : all) {
                const QString name = QFileInfo(d.path).fileName();
                const QString base = QFileInfo(d.path).completeBaseName();
                // A deck counts as reported when any failure text contains its file name.
                const bool reported =
                    std::any_of(failures.begin(), failures.end(),
                                [&](const QString& f) { return f.contains(name); });
                if (d.slides == 0) {
                    EXPECT_TRUE(reported) << name.toStdString();
                    continue;
                }
                EXPECT_FALSE(reported) << name.toStdString();
                QStringList want;
                if (option == option::EachSlide) {
                    for (int k = 1; k <= d.slides; ++k)
                        want << base + QStringLiteral("_Slide%1.jpg").arg(k);
                } else if (option == option::AllSlidesAsOne) {
                    want << base + QStringLiteral(".jpg");
                } else if (option == option::FirstSlide) {
                    want << base + QStringLiteral("_Slide1.jpg");
                } else if (d.slides >= 2) {
                    want << base + QStringLiteral("_Slide2.jpg");
                }
                for (const QString& image : want) {
                    EXPECT_TRUE(written.contains(image)) << image.toStdString();
                    // A readable size shows the file is a real image, not merely present.
                    EXPECT_TRUE(QImageReader(folder + image).size().isValid())
                        << image.toStdString();
                }
                expectedImages += static_cast<int>(want.size());
            }
            // Matching counts mean nothing was written beyond the expected images.
            EXPECT_EQ(written.size(), expectedImages);
            std::printf("soak %-58s %lld decks (%d damaged), %d images, %lld reports, %.1f s\n",
                        qPrintable(option), static_cast<long long>(all.size()), damagedCount,
                        static_cast<int>(written.size()), static_cast<long long>(failures.size()),
                        seconds);
        }
        std::printf("soak slides in the sound decks: %d\n", slides);
    }
    // The engine is gone: its office with it, and nothing of its own in the temporary folder.
    ASSERT_GT(officePid, 0);
    // Signal 0 only checks that the process exists; a non-zero result means the office has ended.
    EXPECT_NE(::kill(static_cast<pid_t>(officePid), 0), 0);
    // Hidden is included so leftover dot files count too.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
