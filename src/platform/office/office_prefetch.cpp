#include "platform/office/office_prefetch.h"

#include "common/paths.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/slide_drawing.h"
#include "platform/office/uno_names.h"

#include <algorithm>
#include <vector>

namespace slidevane {

bool OfficePrefetch::Identity::operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<OfficePrefetch::Identity> OfficePrefetch::identify(const QString& path) {
    struct stat status {};
    // The path's own bytes, whether or not they are text.
    if (path.isEmpty() || ::stat(PathBytes(path).constData(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return Identity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

namespace {

// The slides drawn ahead of `document`: the one the job copies (`wanted`, from 1), or the first
// ones it wants in order, as many as the picture budget holds (one at least). `everything`:
// whether they are all the job wants; a slide it wants that the deck does not have is reported
// when the job asks for it, without the office.
std::vector<qint32> SlidesAhead(OfficeConnection& office, const OfficeDocument& document,
                                qint16 wanted, const OfficePrefetch::Request& request,
                                bool& everything) {
    std::vector<qint32> slides;
    everything = true;
    if (wanted > 0) {
        if (wanted <= document.slideCount && document.nextWanted(wanted - 1) == wanted - 1)
            slides.push_back(wanted - 1);
    } else if (document.slideCount > 0) {
        QSize size;
        office.callInBackground([&] {
            size =
                SlidePixelSize(document.pages,
                               std::min(request.firstSlide, document.slideCount - 1), request.size);
        });
        const qint64 bytes = std::max<qint64>(1, qint64(size.width()) * size.height() * 4);
        const qint64 fit = std::max<qint64>(1, request.pictureBudget / bytes);
        qint32 i = document.nextWanted(request.firstSlide);
        for (; i < document.slideCount && qint64(slides.size()) < fit;
             i = document.nextWanted(i + 1))
            slides.push_back(i);
        everything = i >= document.slideCount;
    }
    return slides;
}

// Has the office draw `slides` of `pages` into `pictures`, each read back on a thread of its
// own, until `stop`. With `everything` and every slide drawn, the deck is drawn through: nothing
// more of it needs the office.
void DrawAhead(OfficeConnection& office, const Reference<css::drawing::XDrawPages>& pages,
               const std::vector<qint32>& slides, const OfficePrefetch::Request& request,
               std::vector<std::promise<QImage>>& pictures, const std::atomic<bool>& stop,
               bool everything, DeckState& deck) {
    std::vector<std::future<void>> reads;
    bool drawnAll = true;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        // A presentation closed early, or let go, needs no more pictures.
        if (stop) {
            pictures[i].set_value(QImage());
            drawnAll = false;
            continue;
        }
        reads.push_back(DrawSlideThenRead(office, pages, slides[i], request.size,
                                          request.renderBase + QStringLiteral("-%1").arg(i),
                                          std::move(pictures[i])));
        // Drawn by the office: only reading it back is left.
        drawnAll = drawnAll && reads.back().valid();
    }
    // The office has done its part when it drew them all; the reads need none of it.
    if (everything && drawnAll && !stop) deck.drawnThrough(office.callsMade());
    for (std::future<void>& read : reads) {
        if (read.valid()) read.wait();
    }
}

}  // namespace

OfficePrefetch::OfficePrefetch(std::shared_ptr<OfficeConnection> office,
                               std::function<bool()> startOffice, std::shared_ptr<DeckState> deck,
                               Request request)
    : office_(std::move(office)),
      request_(std::move(request)),
      identity_(identify(request_.path)),
      deck_(std::move(deck)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    std::promise<std::shared_ptr<OfficeDocument>> loaded;
    loaded_ = loaded.get_future();
    // What is not there now is reported when the program gets to it.
    if (!identity_ && !startOffice) {
        deck_->failed();
        loaded.set_value(nullptr);
        return;
    }
    task_ = std::async(
        std::launch::async,
        [office = office_, startOffice = std::move(startOffice), load = identity_.has_value(),
         request = request_, deck = deck_, stop = stop_, loaded = std::move(loaded)]() mutable {
            std::shared_ptr<OfficeDocument> document;
            try {
                // A start that fails leaves the office ended; the next one is spawned anew.
                if ((!startOffice || startOffice()) && load)
                    document = LoadPresentation(office, request.path, deck, request.slideText);
            } catch (...) {
                // Loaded again when the program opens it; the failure shows then.
                document.reset();
            }
            if (!document) {
                deck->failed();
                loaded.set_value(nullptr);
                return;
            }
            bool everything = true;
            document->skipHidden = request.skipHidden;
            const std::vector<qint32> slides =
                SlidesAhead(*office, *document, deck->wantedSlide(), request, everything);
            std::vector<std::promise<QImage>> pictures(slides.size());
            for (std::size_t i = 0; i < slides.size(); ++i)
                document->ahead.push_back({slides[i], pictures[i].get_future()});
            document->stopDrawing = stop;
            const auto pages = document->pages;
            if (!slides.empty()) deck->drawingAhead();
            loaded.set_value(std::move(document));
            DrawAhead(*office, pages, slides, request, pictures, *stop, everything, *deck);
        });
}

OfficePrefetch::~OfficePrefetch() {
    if (!taken_) {
        *stop_ = true;
        if (const std::shared_ptr<OfficeDocument> document = loaded_.get())
            CloseDocument(*document);
    }
    if (task_.valid()) task_.wait();
}

bool OfficePrefetch::ready(std::chrono::milliseconds wait) const {
    return loaded_.wait_for(wait) != std::future_status::timeout;
}

std::shared_ptr<OfficeDocument> OfficePrefetch::take() {
    taken_ = true;
    std::shared_ptr<OfficeDocument> document = loaded_.get();
    if (!document) return nullptr;
    // Changed or replaced since it was loaded, or its office has ended since (unless its
    // pictures outlived it): the program must see the file as it is now, in an office that runs.
    if (identify(request_.path) != identity_ ||
        document->verdict() == OfficeScheduler::Verdict::Blamed) {
        *stop_ = true;
        CloseDocument(*document);
        return nullptr;
    }
    document->drawing = std::move(task_);
    return document;
}

}  // namespace slidevane
