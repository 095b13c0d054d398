#include "export/combine_images.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "export/image_resolution.h"
#include "export/picture_box.h"
#include "export/picture_rows.h"
#include "export/powerpoint.h"
#include "platform/file_helpers.h"

#include <QColor>
#include <QLocale>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace slidevane {

namespace {

qint32 checkedAdd(qint32 a, qint32 b) {
    qint32 sum;
    if (__builtin_add_overflow(a, b, &sum)) throw Failure(fail::Overflow);
    return sum;
}

// A side in pixels after the round trip through HIMETRIC at 96 dpi that the layout measures
// with; it gives every side back unchanged (see the Units tests).
qint32 sideInPixels(int side) {
    return HimetricToPixels(PixelsToHimetric(side));
}

// One slide picture of the join: the file it comes from, where it goes and its size there.
struct Piece {
    QString name;
    QRect place;
};

// The joined image's rows, made one at a time from the pieces: each piece's file is read row
// by row while the rows pass through it, over the background colour. A stack reads one slide
// at a time, a row of slides side by side reads them all together, a few rows of each.
class JoinedRows {
  public:
    JoinedRows(const std::vector<Piece>& pieces, QSize size, QColor background)
        : pieces_(pieces), size_(size), readers_(pieces.size()) {
        background_.resize(static_cast<size_t>(size.width()), background.rgb() | 0xff000000u);
    }

    void operator()(int y, uchar* row) {
        std::memcpy(row, background_.data(), background_.size() * 4);
        auto* pixels = reinterpret_cast<quint32*>(row);
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const QRect& place = pieces_[i].place;
            std::unique_ptr<PictureRows>& reader = readers_[i];
            if (y < place.top() || y > place.bottom()) {
                reader.reset();  // done with, or not begun
                continue;
            }
            if (!reader) reader = std::make_unique<PictureRows>(pieces_[i].name);
            const QSize picture = reader->size();
            if (y - place.top() >= picture.height()) continue;
            slideRow_.resize(static_cast<size_t>(picture.width()));
            reader->readRow(reinterpret_cast<uchar*>(slideRow_.data()));
            const int x = std::max(place.left(), 0);
            const int width = std::min({picture.width(), place.width(), size_.width() - x});
            if (width > 0)
                std::memcpy(pixels + x, slideRow_.data(), static_cast<size_t>(width) * 4);
        }
    }

  private:
    const std::vector<Piece>& pieces_;
    QSize size_;
    std::vector<std::unique_ptr<PictureRows>> readers_;
    std::vector<quint32> background_;
    std::vector<quint32> slideRow_;
};

// What would fit instead of a join too large for its format: smaller slides (a resolution the
// user can pick, or a width in pixels below the lowest one), and the other layout when it does.
// `slides` is the slides' total along the join, `slide` the largest slide.
QString whatWouldFit(QSize size, const ImageFormat& format, bool topToBottom, qint64 slides,
                     QSize slide, qsizetype count) {
    const int largest = format.largestSide();
    const qint64 strip = topToBottom ? size.height() - slides : 0;
    // Each slide's side is rounded by the office: a pixel a slide is kept in hand.
    const double scale = double(largest - strip - count) / double(slides);
    QStringList ways;
    const SlideSize asked = format.slideSize();
    const int dots = asked.inPixels() ? 0 : int(asked.dotsPerInch() * scale);
    if (dots >= kLowestResolution) {
        ways << QStringLiteral("at %1 dpi or less").arg(dots);
    } else if (const int width = int(slide.width() * scale); width >= 1) {
        ways << QStringLiteral("with slides at most %1 pixels wide").arg(width);
    }
    const QSize other =
        topToBottom
            ? QSize(int(std::min<qint64>(qint64(slide.width()) * count, INT_MAX)), slide.height())
            : QSize(slide.width(),
                    int(std::min<qint64>(qint64(slide.height()) * count + 3, INT_MAX)));
    if (other.width() <= largest && other.height() <= largest)
        ways << (topToBottom ? QStringLiteral("with the slides side by side")
                             : QStringLiteral("with the slides one below the other"));
    if (ways.isEmpty()) return QString();
    return QStringLiteral(" It would fit %1.").arg(ways.join(QStringLiteral(", or ")));
}

// A join larger than the format allows, said in a user's words before the encoder refuses it,
// with what would fit.
void refuseBeyondFormat(QSize size, const ImageFormat& format, bool topToBottom, qint64 slides,
                        QSize slide, qsizetype count) {
    const int largest = format.largestSide();
    const bool wide = size.width() > largest;
    if (!wide && size.height() <= largest) return;
    const QLocale numbers(QLocale::English);
    throw Failure(fail::InvalidProcedureCall,
                  QStringLiteral("The joined image would be %1 pixels %2; %3 allows at most %4. "
                                 "The slide images were kept.")
                          .arg(numbers.toString(wide ? size.width() : size.height()),
                               wide ? QStringLiteral("wide") : QStringLiteral("high"),
                               format.displayName(), numbers.toString(largest)) +
                      whatWouldFit(size, format, topToBottom, slides, slide, count));
}

// The picture at hand: the last slide file that could be read, and its size.
struct Shown {
    QString name;
    QSize size;

    QSize require() const {
        if (name.isEmpty()) throw Failure::Following(fail::ObjectNotSet);
        return size;
    }
};

}  // namespace

bool CombineImages(Prompts& prompts, FileSystem& fs, EventLoop& events, PictureBox& canvas,
                   const QString& outFile, bool topToBottom, const QStringList& names,
                   const ImageFormat& format) {
    Procedure p(prompts, tags::Powerpoint_CombineImages);
    qint32 largestHeight = 0, largestWidth = 0, totalWidth = 0, totalHeight = 0;
    qint32 w = 0, h = 0;

    // The slides are laid out on the canvas first, without being painted: the canvas only
    // keeps the size. The joined image is then written row by row from the slide files, so its
    // memory does not grow with the number of slides (a 300 dpi stack of 25 slides would be a
    // 200-megapixel canvas).
    const bool leftToRight = !topToBottom;
    std::vector<Piece> pieces;
    Shown shown;
    QStringList unread;
    for (qint32 i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        // Read for its size; the picture before it stands in when it cannot be read.
        if (!p.run(116, [&] {
                const QSize size = PictureRows(name).size();
                shown = {name, size};
            }))
            unread << QString::number(i + 1);
        p.run(118, [&] { w = sideInPixels(shown.require().width()); });
        p.run(120, [&] { h = sideInPixels(shown.require().height()); });
        if (p.test(122, [&] { return w > largestWidth; })) p.run(124, [&] { largestWidth = w; });
        if (p.test(126, [&] { return h > largestHeight; })) p.run(128, [&] { largestHeight = h; });
        if (p.test(130, [&] { return leftToRight; })) {
            p.run(132, [&] { totalWidth = checkedAdd(totalWidth, w); });
            p.run(134, [&] {
                canvas.resizeInTwips(PixelsToTwips(totalWidth), PixelsToTwips(largestHeight));
            });
            p.run(136, [&] {
                shown.require();
                pieces.push_back({shown.name, QRect(totalWidth - w, 0, w, h)});
            });
        } else {
            p.run(138, [&] { totalHeight = checkedAdd(totalHeight, h); });
            p.run(140, [&] {
                canvas.resizeInTwips(PixelsToTwips(largestWidth),
                                     PixelsToTwips(totalHeight) + kStackStripTwips);
            });
            p.run(142, [&] {
                shown.require();
                pieces.push_back({shown.name, QRect(0, totalHeight - h, w, h)});
            });
        }
    }

    // With nothing to join there is nothing worth writing: the canvas holds no slide.
    bool written = false;
    if (!names.isEmpty()) {
        written = p.run(150, [&] {
            // A slide that could not be read would show as its neighbour: no such join.
            if (!unread.isEmpty())
                throw Failure(fail::InvalidPicture,
                              QStringLiteral("The joined image was not written: slide image %1 "
                                             "could not be read.")
                                  .arg(unread.join(QStringLiteral(", "))));
            const QSize size = canvas.size();
            refuseBeyondFormat(size, format, topToBottom, topToBottom ? totalHeight : totalWidth,
                               QSize(largestWidth, largestHeight), names.size());
            JoinedRows rows(pieces, size, canvas.backgroundColour());
            format.saveRows(
                size, [&rows](int y, uchar* row) { rows(y, row); }, outFile);
        });
    }
    // The slide images go only once the joined one is safely written; a join that cannot be
    // written leaves them, so the presentation's slides are not lost.
    if (written) {
        for (const QString& name : names) p.run(146, [&] { DeleteFileQuietly(fs, events, name); });
    }
    return written;
}

bool Powerpoint::CombineImages(const QString& outFile, bool topToBottom, const QStringList& names) {
    const bool written = slidevane::CombineImages(services_.prompts, services_.fs, services_.events,
                                                  canvas_, outFile, topToBottom, names, format_);
    if (written) ++joinedImagesWritten_;
    return written;
}

}  // namespace slidevane
