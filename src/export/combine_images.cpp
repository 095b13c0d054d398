#include "export/combine_images.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/jpeg_writer.h"
#include "export/picture_box.h"
#include "export/powerpoint.h"
#include "platform/file_helpers.h"

#include <QImage>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace slidevane {

namespace {

qint32 checkedAdd(qint32 a, qint32 b) {
    qint32 sum;
    if (__builtin_add_overflow(a, b, &sum)) throw Failure(fail::Overflow);
    return sum;
}

// A picture's side in pixels, by way of the HIMETRIC size the platform reports for pictures.
qint32 sideInPixels(int side) {
    return HimetricToPixels(PixelsToHimetric(side));
}

// The canvas size in pixels for a join of this much: the extent of the laid-out slides, and
// for a stack the strip below it.
QSize canvasPixels(qint64 width, qint64 height, bool leftToRight) {
    const qint64 pixelHeight =
        leftToRight ? height : TwipsToPixels(height * kTwipsPerPixel + kStackStripTwips);
    constexpr qint64 most = std::numeric_limits<int>::max();
    if (width > most || pixelHeight > most) return QSize();
    return QSize(static_cast<int>(width), static_cast<int>(pixelHeight));
}

// The canvas the join will end with, from the slide files' headers, following the join loop:
// a slide whose header cannot be read is taken as unloadable and repeats the size of the
// picture before it. An empty size when it cannot be told.
QSize plannedCanvas(const QStringList& names, bool leftToRight) {
    qint64 largestWidth = 0, largestHeight = 0, totalWidth = 0, totalHeight = 0, w = 0, h = 0;
    for (const QString& name : names) {
        const QSize size = QImageReader(name).size();
        if (size.isValid()) {
            w = sideInPixels(size.width());
            h = sideInPixels(size.height());
        }
        largestWidth = std::max(largestWidth, w);
        largestHeight = std::max(largestHeight, h);
        totalWidth += w;
        totalHeight += h;
    }
    return leftToRight ? canvasPixels(totalWidth, largestHeight, true)
                       : canvasPixels(largestWidth, totalHeight, false);
}

// Reads a slide picture into `into`, whose buffer is reused when the size matches.
void loadSlidePicture(const QString& name, QImage& into) {
    QImageReader reader(name);
    if (!reader.read(&into))
        throw Failure(reader.error() == QImageReader::FileNotFoundError ? fail::FileNotFound
                                                                        : fail::InvalidPicture);
}

// A join larger than JPEG allows, said in a user's words before the encoder refuses it.
void refuseBeyondJpeg(QSize size) {
    const bool wide = size.width() > kJpegLargestSide;
    if (!wide && size.height() <= kJpegLargestSide) return;
    const QLocale numbers(QLocale::English);
    throw Failure(fail::InvalidProcedureCall,
                  QStringLiteral("The joined image would be %1 pixels %2; JPEG allows at most %3. "
                                 "The slide images were kept.")
                      .arg(numbers.toString(wide ? size.width() : size.height()),
                           wide ? QStringLiteral("wide") : QStringLiteral("high"),
                           numbers.toString(kJpegLargestSide)));
}

const QImage& require(const QImage& picture) {
    if (picture.isNull()) throw Failure(fail::ObjectNotSet);
    return picture;
}

}  // namespace

void CombineImages(Prompts& prompts, FileSystem& fs, EventLoop& events, PictureBox& canvas,
                   const QString& outFile, qint16 topToBottom, const QStringList& names) {
    Procedure p(prompts, tags::Powerpoint_CombineImages);
    // 100-106
    qint32 largestHeight = 0, largestWidth = 0, totalWidth = 0, totalHeight = 0;
    qint32 w = 0, h = 0;
    p.run(108, [&] { canvas.setScaleMode(PictureBox::ScaleMode::Pixels); });
    p.run(110, [&] { canvas.setAutoRedraw(true); });
    p.run(112, [&] { canvas.clear(); });

    // The canvas would grow at every slide, copying everything painted so far each time. It
    // is sized for the finished join at the first slide instead; a cleared canvas allocates
    // its surface only when first painted. Should a slide load other than its header said,
    // the canvas still grows as needed and is brought to the exact size before the write.
    const bool leftToRight = topToBottom == 0;
    const QSize planned = plannedCanvas(names, leftToRight);
    QSize reached = canvas.size();  // what the canvas would measure had it grown step by step
    const auto resizeCanvas = [&](qint64 widthTwips, qint64 heightTwips) {
        const QSize needed(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
        canvas.resizeInPixels(std::max(needed.width(), planned.width()),
                              std::max(needed.height(), planned.height()));
        reached = needed;
    };

    QImage picture, spare;
    for (qint32 i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (p.run(116, [&] { loadSlidePicture(name, spare); }))
            std::swap(picture, spare);  // otherwise the picture before it stands in
        p.run(118, [&] { w = sideInPixels(require(picture).width()); });
        p.run(120, [&] { h = sideInPixels(require(picture).height()); });
        if (p.test(122, [&] { return w > largestWidth; })) p.run(124, [&] { largestWidth = w; });
        if (p.test(126, [&] { return h > largestHeight; })) p.run(128, [&] { largestHeight = h; });
        if (p.test(130, [&] { return leftToRight; })) {
            p.run(132, [&] { totalWidth = checkedAdd(totalWidth, w); });
            p.run(134,
                  [&] { resizeCanvas(PixelsToTwips(totalWidth), PixelsToTwips(largestHeight)); });
            p.run(136, [&] { canvas.paintPicture(require(picture), totalWidth - w, 0, w, h); });
        } else {
            p.run(138, [&] { totalHeight = checkedAdd(totalHeight, h); });
            p.run(140, [&] {
                resizeCanvas(PixelsToTwips(largestWidth),
                             PixelsToTwips(totalHeight) + kStackStripTwips);
            });
            p.run(142, [&] { canvas.paintPicture(require(picture), 0, totalHeight - h, w, h); });
        }
    }
    picture = QImage();
    spare = QImage();

    // With nothing to join there is nothing worth writing: the canvas holds no slide.
    bool written = false;
    if (!names.isEmpty()) {
        written = p.run(150, [&] {
            if (canvas.size() != reached) canvas.resizeInPixels(reached.width(), reached.height());
            refuseBeyondJpeg(reached);
            SavePictureAsJpg(canvas.image(), outFile, kJpegQuality);
        });
    }
    // The slide images go only once the joined one is safely written; a join that cannot be
    // written leaves them, so the presentation's slides are not lost.
    if (written) {
        for (const QString& name : names) p.run(146, [&] { DeleteFileQuietly(fs, events, name); });
    }
    p.run(152, [&] { canvas.setAutoRedraw(false); });
    p.run(154, [&] { canvas.clear(); });
}

void Powerpoint::CombineImages(const QString& outFile, qint16 topToBottom,
                               const QStringList& names) {
    slidevane::CombineImages(services_.prompts, services_.fs, services_.events, canvas_, outFile,
                             topToBottom, names);
}

}  // namespace slidevane
