#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace agentclientlib::internal::http {

// Client side of one websocket connection (RFC 6455), on a connection of its own.
// The read loop runs asynchronously on the connection's strand, driven by the thread
// that calls Run; every other thread only posts to that strand (Send, Close, Abort), so
// the stream is never touched by two threads. Pings and the server's close frame are
// answered as the RFC requires.
class CWebSocketClient {
public:
    struct SSettings {
        std::chrono::milliseconds connectTimeout{30'000};
        std::uint64_t messageLimit = 256ull * 1024 * 1024;
    };

    // Connects and performs the handshake on the calling thread; throws
    // CHttpTransportError when either fails.
    static std::shared_ptr<CWebSocketClient> Connect(const std::string& host, std::uint16_t port,
                                                     const std::string& target, SSettings settings);
    static std::shared_ptr<CWebSocketClient> Connect(const std::string& host, std::uint16_t port,
                                                     const std::string& target);

    ~CWebSocketClient();
    CWebSocketClient(const CWebSocketClient&) = delete;
    CWebSocketClient& operator=(const CWebSocketClient&) = delete;

    // Reads messages until the connection ends and hands each whole message (all its
    // frames joined) to onMessage, on the calling thread. Returns why it ended: empty
    // after a close handshake, else the read failure. An exception from onMessage
    // ends the loop too (the connection is then dropped) and is described in the result.
    std::string Run(const std::function<void(std::string&&)>& onMessage);

    // Queues one text frame. Throws CHttpTransportError when the connection has ended.
    void Send(std::string text);
    // Queues a close frame without status code or reason behind the queued frames.
    void Close();
    // Drops the TCP connection; a pending read ends with an error.
    void Abort();
    // Stop handing messages to onMessage; messages arriving afterwards are discarded.
    void StopListening();

    bool HasEnded() const;
    // Waits until Run has returned (or, when Run never started, returns false at once
    // after the time-out).
    bool WaitEnded(std::chrono::milliseconds timeout) const;

private:
    class CImpl;
    explicit CWebSocketClient(std::unique_ptr<CImpl> impl);
    std::unique_ptr<CImpl> m_impl;
};

}  // namespace agentclientlib::internal::http
