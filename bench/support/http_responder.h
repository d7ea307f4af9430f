#pragma once

// Servers on 127.0.0.1 for the benchmarks. The HTTP/1.1 responder serves each keep-alive
// connection on a thread of its own: each request (its body, if it has a Content-Length, is read and dropped) is
// answered with the complete answer that `answer` gives for its head (request line and header fields). The answers are
// made before the run and handed over by reference, so that the responder costs the figure and its floor the same and
// little.

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/LoopbackServer.h"

namespace velmora::bench {

// A complete answer with status 200, the given content type and body.
inline std::string HttpOk(std::string_view body, std::string_view contentType = "application/json") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(contentType) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The loopback server and its writer, shared with the tests' scripted peers.
using LoopbackServer = agentclientlib::testing::CLoopbackServer;
using agentclientlib::testing::SendAll;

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
