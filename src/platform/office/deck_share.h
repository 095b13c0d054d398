#pragma once

#include <QImage>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace slidevane {

class OfficeCloses;
class OfficePrefetch;
struct OfficeDocument;

// The last part of a deck the job has open, drawn by another office: that office loads the same
// file and draws its slides from `first` on, ahead, while the job's office draws those before.
// The job takes a picture of it when the share has it; a slide the share does not have (its load
// failed or came late, the file is no longer the one the job opened, its office ended, the
// picture budget ran out, drawing failed) the job's office draws, and every slide after it: what
// the job writes and reports, failures included, is what one office gives. Program's thread
// only; the load's helper thread touches only its own copies.
class DeckShare {
  public:
    // `load` loads the deck of `job` in the other office, drawing from `first` (from 0).
    DeckShare(std::unique_ptr<OfficePrefetch> load, qint32 first, const OfficeDocument& job);
    ~DeckShare();
    DeckShare(const DeckShare&) = delete;
    DeckShare& operator=(const DeckShare&) = delete;

    // The first slide (from 0) the job's office leaves to the share; past the last once the
    // share has given up.
    qint32 first() const { return givenUp_ ? slideCount_ : first_; }
    // The share's picture of slide `index` (from 0), which the job asks for in order; null when
    // the job's office is to draw it. While a picture is being drawn, `waiting` is called every
    // moment.
    QImage take(qint32 index, const std::function<void()>& waiting);
    // The job closed the deck: the share stops, and what it loaded is closed on `closes`' helper
    // threads.
    void end(OfficeCloses& closes);

  private:
    // Whether the share's office loaded the deck the job has: the same slides, the same hidden.
    bool sameDeck(const OfficeDocument& share) const;
    // Stops drawing; the job's office draws the rest.
    void giveUp();
    // Waits for `picture`; false when the share's office stayed stopped for kStallBound.
    bool awaitPicture(std::future<QImage>& picture, const std::function<void()>& waiting);

    std::unique_ptr<OfficePrefetch> load_;
    std::shared_ptr<OfficeDocument> document_;  // once taken from the load
    const qint32 first_;
    const qint32 slideCount_;
    const std::vector<bool> hidden_;
    bool givenUp_ = false;
};

}  // namespace slidevane
