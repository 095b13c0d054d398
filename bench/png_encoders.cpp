// PNG encoders on real slide pictures: the program's libpng writer at a few zlib levels against
// Qt's image writer at its default, with JPEG at the program's quality for scale. Prints, per
// encoder, the best of a few runs' encoding time over every picture and the bytes written.
//
//   png_encoders [--runs N] IMAGE...
#include "export/image_format.h"
#include "export/png_writer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

using namespace slidevane;

namespace {

struct Encoder {
    const char* name;
    std::function<QByteArray(const QImage&)> encode;
};

QByteArray qtPng(const QImage& picture, int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(quality);
    writer.write(picture);
    return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int runs = 3;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--runs")) {
        runs = arguments.at(1).toInt();
        arguments = arguments.mid(2);
    }
    std::vector<QImage> pictures;
    qint64 pixels = 0;
    for (const QString& name : arguments) {
        QImage picture(name);
        if (picture.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        // As slides reach the encoders.
        pictures.push_back(picture.convertToFormat(QImage::Format_RGB32));
        pixels += qint64(picture.width()) * picture.height();
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: png_encoders [--runs N] IMAGE...\n");
        return 2;
    }
    const std::vector<Encoder> encoders = {
        {"libpng level 6 (default)", [](const QImage& p) { return EncodePng(p, 6); }},
        {"libpng level 3", [](const QImage& p) { return EncodePng(p, 3); }},
        {"libpng level 1", [](const QImage& p) { return EncodePng(p, 1); }},
        {"Qt QImageWriter png (default)", [](const QImage& p) { return qtPng(p, -1); }},
        {"JPEG quality 100, 4:4:4", [](const QImage& p) { return ImageFormat().encode(p); }},
    };
    std::printf("%zu pictures, %.1f megapixels, best of %d runs\n", pictures.size(),
                double(pixels) / 1e6, runs);
    std::printf("%-32s %10s %14s\n", "encoder", "ms", "bytes");
    for (const Encoder& encoder : encoders) {
        qint64 best = std::numeric_limits<qint64>::max();
        qint64 bytes = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            qint64 total = 0;
            for (const QImage& picture : pictures) total += encoder.encode(picture).size();
            best = std::min(best, timer.elapsed());
            bytes = total;
        }
        std::printf("%-32s %10lld %14lld\n", encoder.name, static_cast<long long>(best),
                    static_cast<long long>(bytes));
    }
    return 0;
}
