// Slides encoded by several workers through the real office: the same files, byte for byte, as
// with one worker, which is the order of work the job had before it had workers.
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "export/worker_pool.h"
#include "platform/clipboard.h"
#include "platform/file_system.h"
#include "platform/office/office_engine.h"
#include "support/deck_fixtures.h"
#include "support/fakes.h"
#include "support/raw_files.h"
#include "support/suite_decks.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

// Every slide of the decks through `workers`, into `folder`; the failure reports.
QStringList exportAll(PresentationEngine& engine, Clipboard& clipboard, WorkerPool& workers,
                      const QStringList& decks, const QString& folder) {
    FakePrompts prompts;
    LocalFileSystem fs;
    FakeEventLoop events;
    PictureBox creator;
    PictureBox canvas;
    creator.setAutoSize(true);
    const qint16 layout = 1;
    const QString output = folder + QLatin1Char('/');
    Powerpoint powerpoint(
        {engine, clipboard, prompts, fs, events, QString(), &workers}, [&output] { return output; },
        creator, canvas, layout);
    powerpoint.beginJob(ImageFormat());
    for (const QString& deck : decks) powerpoint.SaveEachSlideAsImage(deck);
    return prompts.failureTexts();
}

}  // namespace

TEST(OfficeOrderedWrites, ManyWorkersWriteTheSameFilesAsOne) {
    const SuiteDecks decks({{QStringLiteral("Many"), manySlidesDeck(30)},
                            {QStringLiteral("Heavy"), heavyBenchmarkDeck(6, 3)}});
    PrivateClipboard clipboard;
    OfficeEngine engine(clipboard);
    const QStringList paths{decks[0], decks[1]};
    for (const double dots : {96.0, 200.0}) {
        SCOPED_TRACE(dots);
        engine.setSlideSize(SlideSize::AtResolution(dots));
        QTemporaryDir one, many;
        WorkerPool single(1);
        // More workers than cores, so that encodes really do end out of order.
        WorkerPool several(4);
        engine.expect(paths, 0);
        EXPECT_TRUE(exportAll(engine, clipboard, single, paths, one.path()).isEmpty());
        engine.expect(paths, 0);
        EXPECT_TRUE(exportAll(engine, clipboard, several, paths, many.path()).isEmpty());

        const QStringList names =
            QDir(one.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        ASSERT_EQ(names.size(), 36);
        EXPECT_EQ(QDir(many.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
        for (const QString& name : names)
            EXPECT_EQ(ContentOf(many.filePath(name)), ContentOf(one.filePath(name)))
                << name.toStdString();
    }
}
