// Writes the decks the export benchmark runs over: text, shapes and pictures on every slide,
// slide counts from 4 to 20, about 120 slides in all.

#include "support/deck_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make-decks FOLDER\n");
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    const int slideCounts[] = {4, 6, 8, 10, 12, 13, 14, 16, 17, 20};
    QList<std::pair<QString, slidevane::fixtures::DeckSpec>> decks;
    int seed = 0;
    for (const int slides : slideCounts) {
        ++seed;
        decks.append(
            {QStringLiteral("deck%1-%2-slides").arg(seed, 2, 10, QLatin1Char('0')).arg(slides),
             slidevane::fixtures::benchmarkDeck(slides, seed)});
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
