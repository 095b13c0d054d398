// Prints how close the program's slide images are to the office's own lossless drawings of the
// same pages: one line per image, then the distribution.
#include "support/image_compare.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: psnr_report IMAGES_FOLDER REFERENCE_FOLDER\n");
        return 2;
    }
    const QDir images(arguments[1]);
    const QDir references(arguments[2]);
    std::vector<double> scores;
    int missing = 0;
    // The reference PNGs drive the comparison in name order; a JPEG without a reference is never
    // looked at.
    const QStringList drawn =
        references.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : drawn) {
        const QString base = QFileInfo(name).completeBaseName();
        // The image is found by the reference's complete base name with ".jpg": "a.b.png" pairs
        // with "a.b.jpg".
        const QString jpeg = images.filePath(base + QStringLiteral(".jpg"));
        const QImage reference(references.filePath(name));
        const QImage image(jpeg);
        // A JPEG that is missing or unreadable is counted but given no score.
        if (image.isNull()) {
            std::printf("%-48s missing\n", qPrintable(base));
            ++missing;
            continue;
        }
        if (image.size() != reference.size()) {
            std::printf("%-48s %dx%d, the office drew %dx%d\n", qPrintable(base), image.width(),
                        image.height(), reference.width(), reference.height());
            // A size mismatch scores 0 dB, so it sorts to the bottom and counts under both limits.
            scores.push_back(0.0);
            continue;
        }
        const double decibels = slidevane::fixtures::psnr(image, reference);
        std::printf("%-48s %6.1f dB\n", qPrintable(base), decibels);
        scores.push_back(decibels);
    }
    // Returns 1 when nothing was scored, even when references were found.
    if (scores.empty()) {
        std::printf("no images compared (%d missing)\n", missing);
        return 1;
    }
    std::sort(scores.begin(), scores.end());
    const auto below = [&](double limit) {
        return std::count_if(scores.begin(), scores.end(), [&](double s) { return s < limit; });
    };
    const std::size_t n = scores.size();
    // Median of the sorted scores: with 4 scores, the mean of the second and third; with 5, the
    // third.
    const double median = n % 2 ? scores[n / 2] : (scores[n / 2 - 1] + scores[n / 2]) / 2.0;
    std::printf("images: %zu, missing: %d\n", n, missing);
    std::printf("under 35 dB: %td, under 40 dB: %td\n", below(35.0), below(40.0));
    std::printf("psnr: min %.1f dB, median %.1f dB, max %.1f dB\n", scores.front(), median,
                scores.back());
    return 0;
}
