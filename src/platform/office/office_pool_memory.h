#pragma once

#include "platform/office/office_give_way.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace slidevane {

class OfficeConnection;
class OfficeMemory;

// Keeps the offices of a pool together under one memory limit. Their resident memory is read a
// few times a second (kMemoryInterval) on a thread of its own; when together they hold more than
// the limit, offices that hold no deck the job has opened give way (OfficeGiveWay::forMemory):
// they are ended, and the decks they loaded ahead load again when the job gets to them. So only
// the deck the job is at is ever judged for memory, by its own office's limit, whatever the other
// offices hold and however many run.
class OfficePoolMemory {
  public:
    using Role = OfficeGiveWay::Role;
    struct Member {
        std::weak_ptr<OfficeConnection> office;
        Role role = Role::Idle;
        std::size_t firstDeck = 0;
    };

    // `limit` in bytes; 0: no limit, and no thread.
    explicit OfficePoolMemory(std::uint64_t limit);
    ~OfficePoolMemory();
    OfficePoolMemory(const OfficePoolMemory&) = delete;
    OfficePoolMemory& operator=(const OfficePoolMemory&) = delete;

    std::uint64_t limit() const { return limit_; }
    // The pool's offices now and what each holds. On the program's thread.
    void update(std::vector<Member> members);
    // The job waits for a deck of `office`, or opens one there: from now on it is the job's
    // office and never gives way for memory. Whether it still runs: one that gave way before
    // shows as ended.
    void claim(const OfficeConnection* office);
    // What the offices held together at the last reading; 0 before the first.
    std::uint64_t resident() const { return resident_; }

  private:
    void run();

    const std::uint64_t limit_;
    // Touched under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<Member> members_;
    // The thread's own: one reader for each office it has measured.
    std::map<const OfficeConnection*,
             std::pair<std::weak_ptr<OfficeConnection>, std::unique_ptr<OfficeMemory>>>
        readers_;
    std::atomic<std::uint64_t> resident_ = 0;
    std::thread thread_;
};

}  // namespace slidevane
