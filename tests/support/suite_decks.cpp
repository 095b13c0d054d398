/*
 * Builds sets of decks for test suites. A SuiteDecks builds every named design in one call into
 * its own temporary folder and keeps the resulting paths, and three factory functions each name
 * one fixed set of designs.
 */
#include "support/suite_decks.h"

namespace slidevane::testing {

// paths_ is initialised from dir_.path(), which works only because dir_ is declared before paths_
// and so exists first.
SuiteDecks::SuiteDecks(const QList<std::pair<QString, fixtures::DeckDesign>>& baseNamesAndDesigns,
                       fixtures::DeckFormat format)
    : paths_(fixtures::DeckBuilder().buildMany(dir_.path(), baseNamesAndDesigns, format)) {}

// The pair order sets operator[]'s indices: [0] is "Four by three" and [1] is "Wide".
std::unique_ptr<SuiteDecks> FourByThreeAndWide() {
    return std::make_unique<SuiteDecks>(QList<std::pair<QString, fixtures::DeckDesign>>{
        {QStringLiteral("Four by three"), fixtures::deck4x3()},
        {QStringLiteral("Wide"), fixtures::deck16x9Hidden()}});
}

std::unique_ptr<SuiteDecks> FourByThreeAlone() {
    return std::make_unique<SuiteDecks>(QList<std::pair<QString, fixtures::DeckDesign>>{
        {QStringLiteral("four"), fixtures::deck4x3()}});
}

// Several names share a design, so distinct paths come from the base names alone; for example [4]
// is Epsilon's path.
std::unique_ptr<SuiteDecks> AlphaToEpsilon() {
    return std::make_unique<SuiteDecks>(QList<std::pair<QString, fixtures::DeckDesign>>{
        {QStringLiteral("Alpha"), fixtures::deck4x3()},
        {QStringLiteral("Beta"), fixtures::deck16x9Hidden()},
        {QStringLiteral("Gamma"), fixtures::deck4x3()},
        {QStringLiteral("Delta"), fixtures::oneSlideDeck()},
        {QStringLiteral("Epsilon"), fixtures::deck16x9Hidden()}});
}

}  // namespace slidevane::testing
