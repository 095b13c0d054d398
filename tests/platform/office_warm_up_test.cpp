// The background start of the office also has it draw a small PowerPoint deck once: the faces
// most decks use are loaded before the first real file, and nothing of that round is left over.
#include "platform/office/office_engine.h"
#include "support/fakes.h"
#include "support/spin_until.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {

// The faces of Arial and Calibri, regular and bold, that the office has loaded.
QStringList facesLoaded(qint64 office) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(office));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    const QByteArray mapped = maps.readAll();
    QStringList faces;
    for (const char* face : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                             "Carlito-Regular.ttf", "Carlito-Bold.ttf"}) {
        if (mapped.contains(face)) faces << QString::fromLatin1(face);
    }
    return faces;
}

TEST(OfficeWarmUp, ANewProfileIsWarmedInTheBackgroundToo) {
    // On a new profile the office ends at once to be started again; that start is also made in
    // the background and warmed, not left to the first instance.
    MemoryClipboard clipboard;
    QTemporaryDir cache;
    OfficeSettings settings;
    settings.keptProfile = cache.filePath(QStringLiteral("office-profile"));
    OfficeEngine engine(clipboard, settings);
    engine.prepare();
    std::optional<bool> created;
    engine.probe([&](bool c) { created = c; });
    ASSERT_TRUE(spinUntil([&] { return created.has_value(); }, 180000));
    ASSERT_TRUE(*created);
    EXPECT_EQ(facesLoaded(engine.officeProcessId()).size(), 4);
}

TEST(OfficeWarmUp, TheUsualFacesAreLoadedAndNoDeckOrPictureIsLeft) {
    // A temporary folder of the test's own: the engine's private folder goes in it.
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    MemoryClipboard clipboard;
    // A kept profile of the test's own, set up by a first start, as a user's is after the
    // program's first run.
    QTemporaryDir cache;
    OfficeSettings settings;
    settings.keptProfile = cache.filePath(QStringLiteral("office-profile"));
    {
        OfficeEngine first(clipboard, settings);
        first.createInstance()->quit();
    }
    {
        OfficeEngine engine(clipboard, settings);
        engine.prepare();
        std::optional<bool> created;
        engine.probe([&](bool c) { created = c; });
        ASSERT_TRUE(spinUntil([&] { return created.has_value(); }, 120000));
        ASSERT_TRUE(*created);

        EXPECT_EQ(facesLoaded(engine.officeProcessId()).size(), 4)
            << facesLoaded(engine.officeProcessId()).join(' ').toStdString();

        QStringList leftovers;
        QDirIterator files(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (file.endsWith(QLatin1String(".pptx")) || file.endsWith(QLatin1String(".tif")))
                leftovers << file;
        }
        EXPECT_EQ(leftovers, QStringList());
    }
    qputenv("TMPDIR", saved);
}

}  // namespace
