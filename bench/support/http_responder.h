#pragma once

// Servers on 127.0.0.1 for the benchmarks. The HTTP/1.1 responder serves each keep-alive
// connection on a thread of its own: each request (its body, if it has a Content-Length, is read and dropped) is
// answered with the complete answer that `answer` gives for its head (request line and header fields). The answers are
// made before the run and handed over by reference, so that the responder costs the figure and its floor the same and
// little.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::bench {

// A complete answer with status 200, the given content type and body.
inline std::string HttpOk(std::string_view body, std::string_view contentType = "application/json") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(contentType) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// A TCP server on 127.0.0.1 that runs `serve` on a thread of its own for every connection
// it accepts (TCP_NODELAY set); the connections are shut down and the threads joined when it
// ends.
class LoopbackServer {
public:
    using Serve = std::function<void(int fd)>;

    explicit LoopbackServer(Serve serve) : serve_(std::move(serve)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0) {
            throw std::system_error(errno, std::generic_category(), "socket");
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            const int error = errno;
            ::close(listener_);
            throw std::system_error(error, std::generic_category(), "listen");
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~LoopbackServer() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (const int fd : connections_) {
            ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& thread : servers_) {
            thread.join();
        }
        for (const int fd : connections_) {
            ::close(fd);
        }
        ::close(listener_);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t Port() const { return port_; }

private:
    void Accept() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;  // shut down
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            std::lock_guard lock(mutex_);
            connections_.push_back(fd);
            servers_.emplace_back([this, fd] { serve_(fd); });
        }
    }

    const Serve serve_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> servers_;
};

// Writes all of `bytes`; false when the peer went away.
inline bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

class HttpResponder {
public:
    using Answer = std::function<const std::string&(std::string_view head)>;

    explicit HttpResponder(Answer answer) : answer_(std::move(answer)), server_([this](int fd) { Serve(fd); }) {}

    std::uint16_t Port() const { return server_.Port(); }

private:
    static std::size_t ContentLength(std::string_view head) {
        std::string lower(head);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoull(lower.c_str() + at + 17, nullptr, 10);
    }

    void Serve(int fd) const {
        std::string pending;
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const auto end = pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::string_view head(pending.data(), end);
                const std::size_t whole = end + 4 + ContentLength(head);
                if (pending.size() >= whole) {
                    const std::string& answer = answer_(head);
                    pending.erase(0, whole);
                    if (!SendAll(fd, answer)) {
                        return;
                    }
                    continue;
                }
            }
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            pending.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }

    const Answer answer_;
    // Last: its threads stop before the answer goes.
    LoopbackServer server_;
};

}  // namespace velmora::bench
