#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

namespace slidevane::testing {

// Kills with SIGKILL, from outside as a user or the system would, the first office process
// that starts on the profile whose path ends with `profileEnd` ("/office-profile-2"), the
// moment it shows in /proc: while it starts up. Watches until it killed one or is destroyed.
class OfficeStartKiller {
  public:
    explicit OfficeStartKiller(QByteArray profileEnd);
    ~OfficeStartKiller();
    OfficeStartKiller(const OfficeStartKiller&) = delete;
    OfficeStartKiller& operator=(const OfficeStartKiller&) = delete;

    int kills() const { return kills_; }

  private:
    void watch();

    QByteArray profileEnd_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> kills_ = 0;
    std::thread thread_;
};

}  // namespace slidevane::testing
