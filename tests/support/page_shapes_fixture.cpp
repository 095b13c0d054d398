/*
 * Holds state for the whole suite. `SetUpTestSuite` writes the two decks once into a temporary
 * folder and keeps them behind static pointers that every test of the suite shares;
 * `TearDownTestSuite` deletes those and sets them to null. `deckIndex` finds a deck by name, and
 * `ReadImageOfKind` decodes a file after checking its format.
 */
#include "support/page_shapes_fixture.h"

#include "support/deck_fixtures.h"

#include <QImageReader>

namespace slidevane::testing {

QTemporaryDir* PageShapesFixture::work = nullptr;
QList<std::pair<QString, fixtures::DeckDesign>>* PageShapesFixture::designs = nullptr;
QStringList* PageShapesFixture::paths = nullptr;

void PageShapesFixture::SetUpTestSuite() {
    work = new QTemporaryDir;
    designs = new QList<std::pair<QString, fixtures::DeckDesign>>{
        {QStringLiteral("four-by-three"), fixtures::deck4x3()},
        {QStringLiteral("wide"), fixtures::deck16x9Hidden()},
    };
    fixtures::DeckBuilder builder;
    // `deckIndex` uses one index into both lists, so `paths` is expected to follow the order of
    // `designs`.
    paths = new QStringList(builder.buildMany(work->filePath(QStringLiteral("decks")), *designs,
                                              fixtures::DeckFormat::Pptx));
}

void PageShapesFixture::TearDownTestSuite() {
    delete paths;
    delete designs;
    delete work;
    // Nulled so that any use after teardown meets a null pointer rather than freed memory.
    paths = nullptr;
    designs = nullptr;
    work = nullptr;
}

// A linear search that returns the first match.
qsizetype PageShapesFixture::deckIndex(const char* name) {
    for (qsizetype d = 0; d < designs->size(); ++d)
        if ((*designs)[d].first == QLatin1String(name)) return d;
    return -1;
}

QImage ReadImageOfKind(const QString& fileName, const QByteArray& kind) {
    QImageReader reader(fileName);
    // A wrong format is a non-fatal failure, so the picture is still decoded and returned.
    EXPECT_EQ(reader.format(), kind) << fileName.toStdString();
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

}  // namespace slidevane::testing
