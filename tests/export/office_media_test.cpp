// A deck that carries a sound, through the real office: the office must not wait for a media
// player it cannot build before it draws the slide.
#include "support/deck_fixtures.h"
#include "support/office_export_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace slidevane;
using namespace slidevane::fixtures;
using namespace slidevane::testing;

namespace {

class OfficeMedia : public OfficeExportFixture {};

TEST_F(OfficeMedia, ADeckWithAnEmbeddedSoundOpensPromptly) {
    QTemporaryDir decks;
    const QString deck = writeDeckWithSound(decks.path(), QStringLiteral("With sound"));

    // A first deck starts the office, so that the timing below is the sound deck's own.
    const QString plain =
        buildDeck(decks.path(), QStringLiteral("plain"), oneSlideDeck(), DeckFormat::Odp);
    powerpoint.SaveEachSlideAsImage(plain);

    QElapsedTimer timer;
    timer.start();
    powerpoint.SaveEachSlideAsImage(deck);
    const qint64 elapsed = timer.elapsed();
    std::printf("a deck with an embedded sound opened and was saved in %lld ms\n",
                static_cast<long long>(elapsed));

    EXPECT_TRUE(prompts.failureTexts().isEmpty());
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("With sound_*")}, QDir::Files),
              QStringList{"With sound_Slide1.jpg"});
    EXPECT_FALSE(QImageReader(folder + "With sound_Slide1.jpg").read().isNull());
    // Without a media back end the office waits 20 seconds for the player; with one, a fraction
    // of a second. The bound only guards against that wait.
    EXPECT_LT(elapsed, 8000);
}

}  // namespace
