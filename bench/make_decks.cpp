// Writes the decks the export benchmark runs over. By default: text, shapes and pictures on every
// slide, slide counts from 4 to 20, about 120 slides in all. With --heavy: decks whose slides
// also carry a large photograph-like picture, tables and bar charts, from 8 to 60 slides (175 in
// all). With --many: a hundred decks of one to five slides (every third one heavy), where the
// work per deck outweighs the work per slide. With --long: the same hundred decks and, last in
// the list, one deck of a hundred slides, the tail a job ends with when one long deck comes late.

#include "support/deck_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

using slidevane::fixtures::DeckDesign;

namespace {

QString deckName(int seed, int slides, const char* kind) {
    return QStringLiteral("deck%1-%2-slides%3")
        .arg(seed, 3, 10, QLatin1Char('0'))
        .arg(slides)
        .arg(QString::fromLatin1(kind));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.size() == 3 ? arguments[2] : QString();
    if (arguments.size() < 2 || arguments.size() > 3 ||
        !(mode.isEmpty() || mode == QLatin1String("--heavy") || mode == QLatin1String("--many") ||
          mode == QLatin1String("--long"))) {
        std::fprintf(stderr, "usage: make-decks FOLDER [--heavy|--many|--long]\n");
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    QList<std::pair<QString, DeckDesign>> decks;
    if (mode.isEmpty()) {
        const int slideCounts[] = {4, 6, 8, 10, 12, 13, 14, 16, 17, 20};
        int seed = 0;
        for (const int slides : slideCounts) {
            ++seed;
            decks.append(
                {QStringLiteral("deck%1-%2-slides").arg(seed, 2, 10, QLatin1Char('0')).arg(slides),
                 slidevane::fixtures::benchmarkDeck(slides, seed)});
        }
    } else if (mode == QLatin1String("--heavy")) {
        const int slideCounts[] = {8, 12, 20, 30, 45, 60};
        int seed = 100;
        for (const int slides : slideCounts) {
            ++seed;
            decks.append({deckName(seed, slides, "-heavy"),
                          slidevane::fixtures::heavyBenchmarkDeck(slides, seed)});
        }
    } else {
        for (int seed = 1; seed <= 100; ++seed) {
            const int slides = 1 + (seed * 7) % 5;
            const bool heavy = seed % 3 == 0;
            decks.append({deckName(seed, slides, heavy ? "-heavy" : ""),
                          heavy ? slidevane::fixtures::heavyBenchmarkDeck(slides, seed)
                                : slidevane::fixtures::benchmarkDeck(slides, seed)});
        }
        if (mode == QLatin1String("--long"))
            decks.append(
                {deckName(101, 100, "-long"), slidevane::fixtures::benchmarkDeck(100, 101)});
    }
    try {
        const QStringList paths = slidevane::fixtures::DeckBuilder().buildMany(
            folder, decks, slidevane::fixtures::DeckFormat::Pptx);
        for (const QString& path : paths) std::printf("%s\n", qPrintable(path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-decks: %s\n", e.what());
        return 1;
    }
    return 0;
}
