#pragma once

#include "platform/office/office_prefetch.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

namespace slidevane {

class OfficeConnection;

// The presentations a job will open next, in list order, and those of them that offices are
// loading ahead. Loads are handed out in list order only, so the decks the job reaches first
// are the ones that are ready first.
class LoadAheadQueue {
  public:
    // A new job: `paths` in order, copying `slide` from each (from 1; 0: all). What was loaded
    // ahead for the same first files stays; the rest is closed.
    void expect(const QStringList& paths, qint16 slide);
    qint16 slide() const { return slide_; }

    // The job opens `path`: the files before it are passed, and what was loaded ahead of
    // `path` itself is handed over (none when it was not loaded ahead). A file the job did not
    // announce changes nothing.
    std::unique_ptr<OfficePrefetch> reach(const QString& path);

    // Whether the job announced `path` among the files it opens next.
    bool announces(const QString& path) const;
    // The first file no office loads yet, when every file before it is being loaded.
    std::optional<QString> nextToLoad() const;
    // An office loads that file ahead.
    void loading(std::unique_ptr<OfficePrefetch> load);
    // The load ahead of `path`, none when no office loads it.
    const OfficePrefetch* loadOf(const QString& path) const;
    // Whether a load ahead in `office` still needs it.
    bool working(const OfficeConnection* office) const;
    // How many loads ahead `office` holds, done or not.
    int holds(const OfficeConnection* office) const;
    // The place among the files to come of the first one `office` loads ahead; none: it loads
    // none.
    std::optional<std::size_t> firstHeld(const OfficeConnection* office) const;
    // Closes everything loaded ahead and forgets the files.
    void clear();

  private:
    struct Entry {
        QString path;
        std::unique_ptr<OfficePrefetch> load;
    };
    std::deque<Entry> upcoming_;
    qint16 slide_ = 0;
};

}  // namespace slidevane
