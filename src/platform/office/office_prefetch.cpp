#include "platform/office/office_prefetch.h"

#include "common/paths.h"
#include "platform/office/office_connection.h"
#include "platform/office/office_document.h"
#include "platform/office/slide_drawing.h"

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

OfficePrefetch::OfficePrefetch(std::shared_ptr<OfficeConnection> office,
                               std::function<bool()> startOffice, Request request)
    : office_(std::move(office)),
      request_(std::move(request)),
      identity_(identify(request_.path)),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      done_(std::make_shared<std::atomic<bool>>(false)) {
    std::promise<std::shared_ptr<OfficeDocument>> loaded;
    loaded_ = loaded.get_future();
    // What is not there now is reported when the program gets to it.
    if (!identity_ && !startOffice) {
        loaded.set_value(nullptr);
        *done_ = true;
        return;
    }
    task_ = std::async(std::launch::async, [office = office_, startOffice = std::move(startOffice),
                                            load = identity_.has_value(), request = request_,
                                            stop = stop_, done = done_,
                                            loaded = std::move(loaded)]() mutable {
        std::shared_ptr<OfficeDocument> document;
        try {
            // A start that fails leaves the office ended; the next one is spawned anew.
            if ((!startOffice || startOffice()) && load)
                document = LoadPresentation(office, request.path, request.slideText);
        } catch (...) {
            // Loaded again when the program opens it; the failure shows then.
            document.reset();
        }
        if (!document) {
            loaded.set_value(nullptr);
            *done = true;
            return;
        }

        std::vector<qint32> slides;
        // Whether the slides drawn here are all the job wants; a slide it wants that the deck
        // does not have is reported when the job asks for it, without the office.
        bool everything = true;
        document->skipHidden = request.skipHidden;
        if (request.slide > 0) {
            if (request.slide <= document->slideCount &&
                document->nextWanted(request.slide - 1) == request.slide - 1)
                slides.push_back(request.slide - 1);
        } else if (document->slideCount > 0) {
            QSize size;
            office->callInBackground(
                [&] { size = SlidePixelSize(document->pages, 0, request.size); });
            const qint64 bytes = std::max<qint64>(1, qint64(size.width()) * size.height() * 4);
            const qint64 fit = std::max<qint64>(1, request.pictureBudget / bytes);
            qint32 i = document->nextWanted(0);
            for (; i < document->slideCount && qint64(slides.size()) < fit;
                 i = document->nextWanted(i + 1))
                slides.push_back(i);
            everything = i >= document->slideCount;
        }
        std::vector<std::promise<QImage>> pictures(slides.size());
        std::vector<std::shared_ptr<std::atomic<bool>>> drawn(slides.size());
        for (std::size_t i = 0; i < slides.size(); ++i) {
            drawn[i] = std::make_shared<std::atomic<bool>>(false);
            document->ahead.push_back({slides[i], pictures[i].get_future(), drawn[i]});
        }
        document->stopDrawing = stop;
        const auto pages = document->pages;
        const std::weak_ptr<OfficeDocument> drawnFor = document;
        loaded.set_value(std::move(document));

        std::vector<std::future<void>> reads;
        for (std::size_t i = 0; i < slides.size(); ++i) {
            // A presentation closed early, or let go, needs no more pictures.
            if (*stop) {
                pictures[i].set_value(QImage());
                continue;
            }
            reads.push_back(DrawSlideThenRead(*office, pages, slides[i], request.size,
                                              request.renderBase + QStringLiteral("-%1").arg(i),
                                              std::move(pictures[i]), drawn[i]));
        }
        // The office has done its part when it drew them all; the reads need none of it.
        if (everything && !*stop &&
            std::all_of(drawn.begin(), drawn.end(), [](const auto& flag) { return bool(*flag); })) {
            if (const std::shared_ptr<OfficeDocument> document = drawnFor.lock())
                document->drawnThrough = office->callsMade();
            *done = true;
        }
        for (std::future<void>& read : reads) {
            if (read.valid()) read.wait();
        }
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

bool OfficePrefetch::needsOffice() const {
    return !taken_ && !*done_;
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
        (!office_->isAlive() && !document->outlivedOffice())) {
        *stop_ = true;
        CloseDocument(*document);
        return nullptr;
    }
    document->drawing = std::move(task_);
    return document;
}

}  // namespace slidevane
