/*
 * Holds one websocket connection on its own Boost.Asio io_context. Connect resolves, connects and
 * does the handshake by running that context on the caller's thread. Run then runs it on the
 * listening thread, reading messages one at a time into the callback until the stream ends, and
 * returns why it ended. Send, Close and Abort may come from other threads: they check flags under
 * m_mutex and post their work onto the stream's strand, where a queue keeps at most one write in
 * flight. Run marks the end under the mutex and wakes WaitEnded.
 */
#include "http/WebSocketClient.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "http/HttpRequestExecutor.h"

namespace agentclientlib::internal::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

// Beast's timeout gets a short text of its own; any other error uses the code's message.
std::string Describe(const boost::system::error_code& ec) {
    if (ec == beast::error::timeout) return "timed out";
    return ec.message();
}

}  // namespace

class CWebSocketClient::CImpl {
public:
    // m_ioc is declared before m_ws, so the context exists before the stream is built on a strand
    // of it.
    CImpl() : m_ws(asio::make_strand(m_ioc)) {}

    // Connecting runs the io_context on the caller's thread; the listener thread
    // takes it over in Run.
    void Connect(const std::string& host, std::uint16_t port, const std::string& target, const SSettings& settings) {
        boost::system::error_code ec;
        // A literal address is used as it is; only a host name goes through the resolver, and only
        // its first result is used.
        const auto address = asio::ip::make_address(host, ec);
        tcp::endpoint endpoint;
        if (!ec) {
            endpoint = tcp::endpoint(address, port);
        } else {
            tcp::resolver resolver(m_ioc);
            const auto results = resolver.resolve(host, std::to_string(port), ec);
            if (ec || results.empty()) throw CHttpTransportError("Failed to resolve " + host + ": " + ec.message());
            endpoint = *results.begin();
        }

        auto& lowest = beast::get_lowest_layer(m_ws);
        // The tcp_stream's own timer bounds the connect.
        lowest.expires_after(settings.connectTimeout);
        bool done = false;
        // The handler writes to locals by reference; RunUntil returns only once it has run or the
        // context has no work left.
        lowest.async_connect(endpoint, [&](boost::system::error_code e) { ec = e, done = true; });
        RunUntil(done);
        if (ec) {
            throw CHttpTransportError("Failed to connect to " + host + ":" + std::to_string(port) + ": " +
                                      Describe(ec));
        }
        // Beast's own timer takes over from here: the handshake (and the closing
        // handshake) are bounded, an idle stream is not - events may be hours apart.
        lowest.expires_never();
        // Only the handshake has a time limit: no idle timeout and no pings.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = settings.connectTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        m_ws.set_option(timeouts);
        m_ws.read_message_max(settings.messageLimit);
        // Each message is sent as a single frame.
        m_ws.auto_fragment(false);

        // The Host header names the port explicitly.
        const std::string hostHeader = host + ":" + std::to_string(port);
        done = false;
        m_ws.async_handshake(hostHeader, target, [&](boost::system::error_code e) { ec = e, done = true; });
        RunUntil(done);
        if (ec) {
            boost::system::error_code ignored;
            lowest.socket().close(ignored);
            throw CHttpTransportError("Websocket handshake on " + target + " failed: " + Describe(ec));
        }
        // Every outgoing message goes as a text frame.
        m_ws.text(true);
        // m_open turns true only after a good handshake; Send throws before then.
        std::lock_guard lock(m_mutex);
        m_open = true;
    }

    // The callback's address is kept only while Run is on the stack. RunIo blocks until EndReading
    // stops the context or the context runs out of work; the end reason is empty after a normal
    // close from the peer.
    std::string Run(const std::function<void(std::string&&)>& onMessage) {
        m_onMessage = &onMessage;
        asio::post(m_ws.get_executor(), [this] { StartRead(); });
        RunIo();
        m_onMessage = nullptr;
        std::lock_guard lock(m_mutex);
        m_open = false;
        m_ended = true;
        m_endedChanged.notify_all();
        return m_endReason;
    }

    // The text is queued on the strand. Only a push onto an empty queue starts a write, because a
    // later entry is taken up by OnWritten once the one ahead completes.
    void Send(std::string text) {
        std::lock_guard lock(m_mutex);
        if (!m_open) throw CHttpTransportError("The websocket connection is closed");
        asio::post(m_ws.get_executor(), [this, text = std::move(text)]() mutable {
            m_queue.push_back({false, std::move(text)});
            if (m_queue.size() == 1) WriteNext();
        });
    }

    // m_open drops at once, so a later Send throws and a second Close does nothing. The close
    // frame goes behind any texts already queued.
    void Close() {
        std::lock_guard lock(m_mutex);
        if (!m_open) return;
        m_open = false;  // nothing may follow the close frame
        asio::post(m_ws.get_executor(), [this] {
            m_queue.push_back({true, {}});
            if (m_queue.size() == 1) WriteNext();
        });
    }

    // The socket is shut down on the strand; the pending read then fails and Run ends with a "read
    // failed" reason. It does nothing once Run has ended.
    void Abort() {
        std::lock_guard lock(m_mutex);
        if (m_ended) return;
        asio::post(m_ws.get_executor(), [this] {
            boost::system::error_code ignored;
            beast::get_lowest_layer(m_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(m_ws).socket().close(ignored);
        });
    }

    // Messages are still read off the stream but are no longer handed to the callback.
    void StopListening() {
        std::lock_guard lock(m_mutex);
        m_discard = true;
    }

    bool HasEnded() const {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

    // True when Run ended within the timeout.
    bool WaitEnded(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(m_mutex);
        return m_endedChanged.wait_for(lock, timeout, [this] { return m_ended; });
    }

private:
    struct SOutgoing {
        bool close;
        std::string text;
    };

    void RunIo() {
        // restart is needed after an earlier run or run_one that stopped the context, such as
        // RunUntil in Connect.
        m_ioc.restart();
        m_ioc.run();
    }

    // Until that operation completes: a failed handshake leaves Beast's handshake timer
    // behind, which would keep run() busy for the whole time-out.
    void RunUntil(const bool& done) {
        m_ioc.restart();
        while (!done && m_ioc.run_one() > 0) {
        }
    }

    void StartRead() {
        m_ws.async_read(m_buffer, [this](boost::system::error_code ec, std::size_t) { OnRead(ec); });
    }

    // One whole message (all its frames) arrived, or the stream ended.
    void OnRead(boost::system::error_code ec) {
        if (ec) return EndReading(ec == websocket::error::closed ? std::string() : "read failed: " + Describe(ec));
        // The whole message is copied out, then consumed, so the next read starts on an empty
        // buffer.
        std::string message = beast::buffers_to_string(m_buffer.data());
        m_buffer.consume(m_buffer.size());
        bool discard;
        {
            std::lock_guard lock(m_mutex);
            discard = m_discard;
        }
        if (!discard) {
            try {
                (*m_onMessage)(std::move(message));
            } catch (const std::exception& e) {
                // A throwing callback ends the reading, and its text becomes the end reason.
                return EndReading(std::string("handling a message failed: ") + e.what());
            } catch (...) {
                return EndReading("handling a message failed");
            }
        }
        // The next read starts only after the callback returns, so messages arrive one at a time
        // and in order.
        StartRead();
    }

    void EndReading(std::string reason) {
        // Written on the io thread and read by Run on the same thread after run() returns.
        m_endReason = std::move(reason);
        {
            std::lock_guard lock(m_mutex);
            m_open = false;
        }
        // Nothing will read any more: drop the connection, and leave behind whatever is
        // still pending (queued writes, the closing handshake's timer).
        boost::system::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().close(ignored);
        m_ioc.stop();
    }

    void WriteNext() {
        auto& next = m_queue.front();
        if (next.close) {
            // A repeated close, or a stream already closed, counts as written so the queue moves
            // on.
            if (m_closeSent || !m_ws.is_open()) return OnWritten({});
            m_closeSent = true;
            m_ws.async_close(websocket::close_reason(websocket::close_code::none),
                             [this](boost::system::error_code ec) { OnWritten(ec); });
        } else {
            m_ws.async_write(asio::buffer(next.text),
                             [this](boost::system::error_code ec, std::size_t) { OnWritten(ec); });
        }
    }

    void OnWritten(boost::system::error_code ec) {
        // A failed write drops every queued message, the close frame included.
        if (ec) {
            m_queue.clear();
            return;
        }
        m_queue.pop_front();
        if (!m_queue.empty()) WriteNext();
    }

    asio::io_context m_ioc;
    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_buffer;
    std::deque<SOutgoing> m_queue;  // touched only on the strand
    bool m_closeSent = false;       // touched only on the strand
    // Points at Run's argument, and is null outside Run.
    const std::function<void(std::string&&)>* m_onMessage = nullptr;
    std::string m_endReason;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_endedChanged;
    // True from the handshake until Close or the end of reading.
    bool m_open = false;
    // Set once, by Run when it returns.
    bool m_ended = false;
    bool m_discard = false;
};

CWebSocketClient::CWebSocketClient(std::unique_ptr<CImpl> impl) : m_impl(std::move(impl)) {}
CWebSocketClient::~CWebSocketClient() = default;

// The connection is made before the client object exists, so a failure throws and no client is
// returned.
std::shared_ptr<CWebSocketClient> CWebSocketClient::Connect(const std::string& host, std::uint16_t port,
                                                            const std::string& target, SSettings settings) {
    auto impl = std::make_unique<CImpl>();
    impl->Connect(host, port, target, settings);
    return std::shared_ptr<CWebSocketClient>(new CWebSocketClient(std::move(impl)));
}

std::shared_ptr<CWebSocketClient> CWebSocketClient::Connect(const std::string& host, std::uint16_t port,
                                                            const std::string& target) {
    return Connect(host, port, target, SSettings{});
}

// Blocks the calling thread until the connection ends.
std::string CWebSocketClient::Run(const std::function<void(std::string&&)>& onMessage) {
    return m_impl->Run(onMessage);
}
void CWebSocketClient::Send(std::string text) { m_impl->Send(std::move(text)); }
void CWebSocketClient::Close() { m_impl->Close(); }
void CWebSocketClient::Abort() { m_impl->Abort(); }
void CWebSocketClient::StopListening() { m_impl->StopListening(); }
bool CWebSocketClient::HasEnded() const { return m_impl->HasEnded(); }
bool CWebSocketClient::WaitEnded(std::chrono::milliseconds timeout) const { return m_impl->WaitEnded(timeout); }

}  // namespace agentclientlib::internal::http
