/*
 * Gives tests a real TCP peer on the loopback address. The constructor binds to a port the kernel
 * picks and starts an acceptor thread, which hands each accepted socket to the scripted `serve`
 * callback on a thread of its own. The acceptor and the destructor share the lists of sockets and
 * threads under one mutex. Tests connect through Port(), and SendAll writes a scripted reply in
 * full even when a send is partial.
 */
#pragma once

// A TCP server on 127.0.0.1 for peers that the tests and the benchmarks script byte by byte.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace agentclientlib::testing {

// Runs `serve` on a thread of its own for every connection it accepts (TCP_NODELAY set); the
// connections are shut down and the threads joined when it ends.
class CLoopbackServer {
public:
    using Serve = std::function<void(int fd)>;

    explicit CLoopbackServer(Serve serve) : m_serve(std::move(serve)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0) {
            throw std::system_error(errno, std::generic_category(), "socket");
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The value-initialized address leaves the port at zero, so bind takes any free port;
        // getsockname then reads back which one it was.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // Saved before close, which may overwrite errno.
            const int error = errno;
            ::close(m_listener);
            throw std::system_error(error, std::generic_category(), "listen");
        }
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }

    // Shutting the listener down makes the blocked accept4 fail, which ends Accept; only after
    // that join can the lists no longer grow. Connections are shut down before the joins so each
    // serve thread's blocking call returns while its descriptor number stays reserved, and they
    // are closed only at the end.
    ~CLoopbackServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (const int fd : m_connections) {
            ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& thread : m_servers) {
            thread.join();
        }
        for (const int fd : m_connections) {
            ::close(fd);
        }
        ::close(m_listener);
    }

    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    std::uint16_t Port() const { return m_port; }

private:
    void Accept() {
        for (;;) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                // An interrupted call, or a connection dropped before it was accepted, is retried;
                // any other error ends the thread.
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;  // shut down
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            // Under the mutex because the destructor walks these lists.
            std::lock_guard lock(m_mutex);
            m_connections.push_back(fd);
            m_servers.emplace_back([this, fd] { m_serve(fd); });
        }
    }

    const Serve m_serve;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_servers;
};

// Writes all of `bytes`; false when the peer went away.
inline bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A partial send
        // drops only what went out: with 10 bytes and n = 4, 6 are left for the next round.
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

}  // namespace agentclientlib::testing
