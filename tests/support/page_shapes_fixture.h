#pragma once

#include "support/deck_fixtures.h"
#include "support/office_export_fixture.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

namespace slidevane::testing {

// The real office's exports over two small decks written once for the suite: "four-by-three"
// (10 x 7.5 inch pages) and "wide" (10 x 5.625 inch, with a hidden slide), as .pptx.
class PageShapesFixture : public OfficeExportFixture {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // The index of the deck named so in `designs` and `paths`; -1 for none.
    static qsizetype deckIndex(const char* name);

    static QTemporaryDir* work;
    static QList<std::pair<QString, fixtures::DeckDesign>>* designs;
    static QStringList* paths;
};

// A file's picture as it decodes, as Format_RGB32, with a test failure when it is not of
// `kind` ("png", "jpeg").
QImage ReadImageOfKind(const QString& fileName, const QByteArray& kind);

}  // namespace slidevane::testing
