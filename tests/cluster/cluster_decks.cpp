// Writes the decks of the cluster test into a tree, with names that repeat across folders, and
// prints each deck's path below the tree and its slide count, tab-separated, one a line.
#include "support/deck_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <stdexcept>

using slidevane::fixtures::DeckDesign;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cluster_decks FOLDER\n");
        return 2;
    }
    const QDir tree(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const char* const places[] = {"talk.pptx",          "a/talk.pptx", "a/intro.pptx",
                                  "a/deep/talk.pptx",   "b/talk.pptx", "b/summary.pptx",
                                  "b/x/y/summary.pptx", "c/one.pptx",  "c/two.pptx",
                                  "c/three.pptx",       "d/talk.pptx", "d/e/talk.pptx"};
    // The office converts each distinct deck once, into a folder of its own.
    const QTemporaryDir staging;
    QList<std::pair<QString, DeckDesign>> decks;
    for (int slides = 1; slides <= 4; ++slides)
        decks.append(
            {QStringLiteral("slides%1").arg(slides), slidevane::fixtures::manySlidesDeck(slides)});
    try {
        const QStringList built = slidevane::fixtures::DeckBuilder().buildMany(
            staging.path(), decks, slidevane::fixtures::DeckFormat::Pptx);
        int i = 0;
        for (const char* place : places) {
            const QString path = tree.filePath(QString::fromLatin1(place));
            const int slides = 1 + i++ % 4;
            if (!QDir().mkpath(QFileInfo(path).path()) || !QFile::copy(built[slides - 1], path))
                throw std::runtime_error("cannot write " + path.toStdString());
            std::printf("%s\t%d\n", place, slides);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cluster_decks: %s\n", e.what());
        return 1;
    }
    return 0;
}
