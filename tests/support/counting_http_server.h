#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace slidevane::testing {

// A small HTTP server on 127.0.0.1, on a thread of its own, that answers every request with
// one picture and counts the connections it gets: what a deck that links content by URL would
// make the office fetch.
class CountingHttpServer {
  public:
    explicit CountingHttpServer(QByteArray picture);
    ~CountingHttpServer();
    CountingHttpServer(const CountingHttpServer&) = delete;
    CountingHttpServer& operator=(const CountingHttpServer&) = delete;

    bool listening() const { return port_ != 0; }
    // "http://127.0.0.1:<port>" + `path`.
    QString url(const QString& path) const;
    int connections() const { return connections_; }
    // The first line of every request received.
    QStringList requests() const;

  private:
    void serve();

    QByteArray picture_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<int> connections_ = 0;
    mutable std::mutex mutex_;
    QStringList requests_;
    std::thread thread_;
};

}  // namespace slidevane::testing
