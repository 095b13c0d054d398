/*
 * Serves one fixed picture over HTTP on a loopback port chosen by the system, using a thread of
 * its own. The constructor binds and listens, then starts serve(). serve() waits on both the
 * listener and a stop pipe, records each request line under the mutex, and answers with the
 * picture before closing the connection. The destructor writes to the stop pipe to end that loop,
 * joins the thread and closes the descriptors.
 */
#include "support/counting_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace slidevane::testing {

CountingHttpServer::CountingHttpServer(QByteArray picture) : picture_(std::move(picture)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // On any failure the constructor simply returns. port_ stays 0, so listening() reports false
    // and no thread starts; the destructor still closes whatever was opened.
    if (listener_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    // The bind asked for port 0, so the system chose a free port; getsockname reads it back into
    // the address.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

CountingHttpServer::~CountingHttpServer() {
    if (thread_.joinable()) {
        [[maybe_unused]] const ssize_t written = ::write(stop_[1], "x", 1);
        thread_.join();
    }
    for (const int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
}

QString CountingHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QStringList CountingHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void CountingHttpServer::serve() {
    while (true) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) continue;
        // A byte in the stop pipe ends the thread; the destructor writes that byte before joining.
        if (waits[1].revents) return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++connections_;
        // The request line is enough to know what was asked for; the rest is not read.
        QByteArray request;
        char buffer[1024];
        pollfd readable{client, POLLIN, 0};
        // Reads until the request line is complete, the client closes, or 2 seconds pass with
        // nothing to read. The rest of the request is left unread.
        while (!request.contains("\r\n") && ::poll(&readable, 1, 2000) > 0) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0) break;
            request.append(buffer, got);
        }
        {
            std::lock_guard lock(mutex_);
            // Without a line end, indexOf gives -1, and left(-1) keeps everything received.
            requests_ << QString::fromLatin1(request.left(request.indexOf("\r\n")));
        }
        const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(picture_.size()) + "\r\n\r\n" + picture_;
        [[maybe_unused]] const ssize_t sent = ::write(client, answer.constData(), answer.size());
        ::close(client);
    }
}

}  // namespace slidevane::testing
