#pragma once

#include "support/deck_fixtures.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace slidevane::testing {

// Decks built once for a whole test suite, in one office run, into a folder of their own that
// goes with them.
class SuiteDecks {
  public:
    explicit SuiteDecks(const QList<std::pair<QString, fixtures::DeckDesign>>& baseNamesAndDesigns,
                        fixtures::DeckFormat format = fixtures::DeckFormat::Pptx);

    QString folder() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // The decks' paths, in the order given.
    const QString& operator[](qsizetype i) const { return paths_[i]; }

  private:
    QTemporaryDir dir_;
    QStringList paths_;
};

// The 4:3 deck and the 16:9 deck with a hidden slide, as "Four by three" and "Wide", in that
// order.
std::unique_ptr<SuiteDecks> FourByThreeAndWide();

// The 4:3 deck alone, as "four".
std::unique_ptr<SuiteDecks> FourByThreeAlone();

// Five decks for a whole job: "Alpha" (4:3, three slides), "Beta" (16:9, four with a hidden one),
// "Gamma" (as Alpha), "Delta" (one slide) and "Epsilon" (as Beta), in that order.
std::unique_ptr<SuiteDecks> AlphaToEpsilon();

}  // namespace slidevane::testing
