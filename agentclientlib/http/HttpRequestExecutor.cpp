#include "http/HttpRequestExecutor.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "http/ChunkedBody.h"
#include "internal/HugePages.h"

namespace agentclientlib::internal::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// A body of known length is received in pieces of this size: large enough that one read takes
// what the socket holds, small enough that a piece is still in the cache when it is filled.
constexpr std::size_t kBodyPiece = 256 * 1024;
// A chunked body is read into the connection's buffer, in pieces that grow with the body from
// kLeastChunkedRead up to kChunkedPiece: a small answer does not take room for a large one. The
// buffer keeps its room while the connection lives (an idle one is closed within idleTimeToLive).
// Its pieces are larger than a sized body's, whose bytes are not copied again: in runs side by
// side, with pieces of 1 MiB a 30 MB answer took 1.02-1.08 times as long as sent with its length,
// with 256 KiB 1.08-1.21 times.
constexpr std::size_t kLeastChunkedRead = 16 * 1024;
constexpr std::size_t kChunkedPiece = 1024 * 1024;
// The longest header; a chunked body's size lines and trailer section are held to it too.
constexpr std::size_t kHeaderLimit = 1024 * 1024;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// What one attempt of an exchange came to.
struct SAttempt {
    boost::system::error_code ec;
    const char* phase = "";
    bool answerStarted = false;  // some bytes of an answer arrived
};

}  // namespace

std::optional<std::string> SHttpResponse::GetHeader(std::string_view name) const {
    for (const auto& h : headers) {
        if (EqualsNoCase(h.name, name)) return h.value;
    }
    return std::nullopt;
}

// One TCP connection with its own io_context, so that blocking callers can use
// Beast's asynchronous operations and get their time-outs.
class CHttpRequestExecutor::CConnection {
public:
    CConnection(const tcp::endpoint& endpoint, const SHttpSettings& settings) : m_stream(m_ioc), m_settings(settings) {
        boost::system::error_code ec;
        m_stream.expires_after(settings.connectTimeout);
        m_stream.async_connect(endpoint, [&ec](boost::system::error_code e) { ec = e; });
        RunIo();
        if (ec) {
            throw CHttpTransportError("Failed to connect to " + endpoint.address().to_string() + ":" +
                                      std::to_string(endpoint.port()) + ": " + Describe(ec));
        }
    }

    ~CConnection() {
        boost::system::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.socket().close(ignored);
    }

    // A kept connection that the server has closed shows an end of stream to a peek;
    // unexpected bytes also make it unusable.
    bool LooksAlive() {
        if (!m_stream.socket().is_open()) return false;
        char probe;
        const ssize_t n = ::recv(m_stream.socket().native_handle(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    SAttempt Exchange(const SHttpRequest& request, const std::string& hostHeader, SHttpResponse& out, bool& reusable) {
        SAttempt attempt;
        reusable = false;

        bhttp::request<bhttp::string_body> req;
        const bhttp::verb verb = bhttp::string_to_verb(request.method);
        if (verb == bhttp::verb::unknown) {
            req.method_string(request.method);
        } else {
            req.method(verb);
        }
        req.target(request.target);
        req.version(11);
        req.set(bhttp::field::host, hostHeader);
        for (const auto& h : request.headers) req.insert(h.name, h.value);
        if (request.body) {
            if (!request.contentType.empty()) req.set(bhttp::field::content_type, request.contentType);
            req.body() = *request.body;
            // Set by hand: Beast refuses to prepare a payload for some methods (TRACE).
            req.content_length(request.body->size());
        }

        const Clock::time_point deadline = Clock::now() + m_settings.exchangeTimeout;
        m_stream.expires_at(deadline);
        bhttp::async_write(m_stream, req, [&attempt](boost::system::error_code e, std::size_t) { attempt.ec = e; });
        RunIo();
        if (attempt.ec) {
            attempt.phase = "sending the request";
            return attempt;
        }

        bhttp::response_parser<bhttp::string_body> parser;
        parser.body_limit(m_settings.bodyLimit);
        parser.header_limit(kHeaderLimit);
        if (verb == bhttp::verb::head) parser.skip(true);
        bhttp::async_read_header(m_stream, m_buffer, parser,
                                 [&attempt](boost::system::error_code e, std::size_t) { attempt.ec = e; });
        RunIo();
        // Checked here as well: Beast lets a declared length past the limit through when the
        // whole answer arrives in one read.
        if (!attempt.ec && parser.content_length() && *parser.content_length() > m_settings.bodyLimit)
            attempt.ec = bhttp::error::body_limit;
        std::string body;
        bool bodyRead = false;
        if (!attempt.ec && !parser.is_done()) {
            if (parser.chunked()) {
                attempt.ec = ReadChunkedBody(deadline, body);
                bodyRead = true;
            } else if (parser.content_length()) {
                attempt.ec = ReadBody(static_cast<std::size_t>(*parser.content_length()), deadline, body);
                bodyRead = true;
            } else {
                bhttp::async_read(m_stream, m_buffer, parser,
                                  [&attempt](boost::system::error_code e, std::size_t) { attempt.ec = e; });
                RunIo();
            }
        }
        attempt.answerStarted = parser.got_some();
        if (attempt.ec) {
            attempt.phase = "reading the answer";
            return attempt;
        }
        m_stream.expires_never();

        auto res = parser.release();
        out.status = static_cast<int>(res.result_int());
        out.headers.clear();
        for (const auto& field : res) {
            out.headers.push_back({std::string(field.name_string()), std::string(field.value())});
        }
        out.body = bodyRead ? std::move(body) : std::move(res.body());
        reusable = res.keep_alive() && !res.need_eof() && m_buffer.size() == 0;
        return attempt;
    }

    static std::string Describe(const boost::system::error_code& ec) {
        if (ec == beast::error::timeout) return "timed out";
        return ec.message();
    }

    Clock::time_point lastUsed{};

private:
    // The reads of an answer's body, straight from the socket in large pieces under one timer
    // for the rest of the exchange: the stream's own reads take a few hundred bytes at a time
    // and set their timer again for each.
    class CBodyReads {
    public:
        CBodyReads(CConnection& connection, Clock::time_point deadline)
            : m_connection(connection),
              m_timer(connection.m_ioc, deadline) {
            m_timer.async_wait([this](boost::system::error_code e) {
                if (e) return;
                m_timedOut = true;
                boost::system::error_code ignored;
                m_connection.m_stream.socket().cancel(ignored);
            });
            m_connection.m_ioc.restart();
        }

        // The timer's handler refers to this object: it runs (cancelled) before the object ends.
        ~CBodyReads() {
            m_timer.cancel();
            m_connection.m_ioc.run();
        }

        CBodyReads(const CBodyReads&) = delete;
        CBodyReads& operator=(const CBodyReads&) = delete;

        // What the socket holds, up to the size of `room`; an end of stream is an answer cut short.
        boost::system::error_code ReadSome(asio::mutable_buffer room, std::size_t& received) {
            if (m_timedOut) return beast::error::timeout;
            boost::system::error_code ec;
            bool done = false;
            m_connection.m_stream.socket().async_read_some(room, [&](boost::system::error_code e, std::size_t n) {
                ec = e;
                received = n;
                done = true;
            });
            while (!done) m_connection.m_ioc.run_one();
            if (ec == asio::error::operation_aborted && m_timedOut) return beast::error::timeout;
            if (ec == asio::error::eof) return bhttp::error::partial_message;
            return ec;
        }

    private:
        CConnection& m_connection;
        asio::steady_timer m_timer;
        bool m_timedOut = false;
    };

    // The body of an answer whose header gave its length, read into room reserved once.
    boost::system::error_code ReadBody(std::size_t length, Clock::time_point deadline, std::string& body) {
        ReserveHugePages(body, length);
        // What came with the header.
        const std::size_t early = std::min(m_buffer.size(), length);
        body.append(static_cast<const char*>(m_buffer.data().data()), early);
        m_buffer.consume(early);

        CBodyReads reads(*this, deadline);
        boost::system::error_code ec;
        while (!ec && body.size() < length) {
            const std::size_t filled = body.size();
            // Zero-filled a piece at a time, just before the socket writes over it, while it is
            // still in the cache.
            body.resize(filled + std::min(length - filled, kBodyPiece));
            std::size_t received = 0;
            ec = reads.ReadSome(asio::buffer(body.data() + filled, body.size() - filled), received);
            body.resize(filled + received);
        }
        return ec;
    }

    // The body of an answer sent in chunks. The socket's bytes go into the connection's buffer,
    // where the framing is taken apart and the data appended to the body, from the cache: so the
    // data is copied once, and the body's room never filled before it is written. What follows
    // the body stays in the buffer (a connection holding such bytes is not used again).
    boost::system::error_code ReadChunkedBody(Clock::time_point deadline, std::string& body) {
        CChunkedBody chunked(m_settings.bodyLimit, kHeaderLimit);
        CBodyReads reads(*this, deadline);
        boost::system::error_code ec;
        for (;;) {
            const std::string_view received(static_cast<const char*>(m_buffer.data().data()), m_buffer.size());
            m_buffer.consume(chunked.Decode(received, body, ec));
            if (ec || chunked.Done()) break;
            const std::size_t piece = std::clamp(body.size(), kLeastChunkedRead, kChunkedPiece);
            std::size_t got = 0;
            ec = reads.ReadSome(m_buffer.prepare(piece), got);
            m_buffer.commit(got);
            if (ec) break;
        }
        return ec;
    }

    void RunIo() {
        m_ioc.restart();
        m_ioc.run();
    }

    asio::io_context m_ioc;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    const SHttpSettings m_settings;
};

class CHttpRequestExecutor::CPool {
public:
    CPool(std::string host, std::uint16_t port, SHttpSettings settings)
        : m_host(std::move(host)),
          m_port(port),
          m_settings(settings) {
        m_hostHeader = m_host + ":" + std::to_string(m_port);
        m_cleaner = std::thread([this] { CleanUp(); });
    }

    ~CPool() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_cleanupWake.notify_all();
        m_cleaner.join();
    }

    struct SLease {
        std::unique_ptr<CConnection> connection;
        bool reused = false;
    };

    // A kept connection when one is idle, else a new one (waiting while the pool is full).
    SLease Acquire(bool freshOnly) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            while (!freshOnly && !m_idle.empty()) {
                auto conn = std::move(m_idle.back());
                m_idle.pop_back();
                if (Clock::now() - conn->lastUsed <= m_settings.idleTimeToLive && conn->LooksAlive()) {
                    return {std::move(conn), true};
                }
                --m_total;
            }
            if (m_total < m_settings.maxConnections) break;
            if (freshOnly && !m_idle.empty()) {
                // Make room for the new connection: the idle ones are suspect anyway.
                m_idle.erase(m_idle.begin());
                --m_total;
                break;
            }
            m_available.wait(lock);
        }
        ++m_total;
        lock.unlock();
        try {
            return {std::make_unique<CConnection>(Endpoint(), m_settings), false};
        } catch (...) {
            Forget();
            throw;
        }
    }

    void Release(std::unique_ptr<CConnection> conn, bool reusable) {
        {
            std::lock_guard lock(m_mutex);
            if (reusable && !m_stopping) {
                conn->lastUsed = Clock::now();
                m_idle.push_back(std::move(conn));
            } else {
                --m_total;
            }
        }
        m_available.notify_one();
        conn.reset();
    }

    void Forget() {
        {
            std::lock_guard lock(m_mutex);
            --m_total;
        }
        m_available.notify_one();
    }

    std::size_t Total() const {
        std::lock_guard lock(m_mutex);
        return m_total;
    }

    std::size_t Idle() const {
        std::lock_guard lock(m_mutex);
        return m_idle.size();
    }

    const std::string& Host() const noexcept { return m_host; }
    std::uint16_t Port() const noexcept { return m_port; }
    const std::string& HostHeader() const noexcept { return m_hostHeader; }
    const SHttpSettings& Settings() const noexcept { return m_settings; }

private:
    tcp::endpoint Endpoint() const {
        boost::system::error_code ec;
        const auto address = asio::ip::make_address(m_host, ec);
        if (!ec) return tcp::endpoint(address, m_port);
        asio::io_context ioc;
        tcp::resolver resolver(ioc);
        const auto results = resolver.resolve(m_host, std::to_string(m_port), ec);
        if (ec || results.empty()) {
            throw CHttpTransportError("Failed to resolve " + m_host + ": " + ec.message());
        }
        return *results.begin();
    }

    // Closes connections that have waited idle longer than their time-to-live.
    void CleanUp() {
        const auto period = std::max(std::chrono::milliseconds(20), m_settings.idleTimeToLive / 5);
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            m_cleanupWake.wait_for(lock, period);
            const auto now = Clock::now();
            const auto before = m_idle.size();
            std::erase_if(m_idle, [&](const std::unique_ptr<CConnection>& c) {
                return now - c->lastUsed > m_settings.idleTimeToLive;
            });
            const auto closed = before - m_idle.size();
            if (closed > 0) {
                m_total -= closed;
                m_available.notify_all();
            }
        }
        m_total -= m_idle.size();
        m_idle.clear();
    }

    const std::string m_host;
    const std::uint16_t m_port;
    const SHttpSettings m_settings;
    std::string m_hostHeader;

    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    std::condition_variable m_cleanupWake;
    std::vector<std::unique_ptr<CConnection>> m_idle;  // most recently used last
    std::size_t m_total = 0;
    bool m_stopping = false;
    std::thread m_cleaner;
};

CHttpRequestExecutor::CHttpRequestExecutor(std::string host, std::uint16_t port, SHttpSettings settings)
    : m_pool(std::make_unique<CPool>(std::move(host), port, settings)) {}

CHttpRequestExecutor::~CHttpRequestExecutor() = default;

SHttpResponse CHttpRequestExecutor::Execute(const SHttpRequest& request) {
    SHttpResponse response;
    for (int round = 0;; ++round) {
        auto lease = m_pool->Acquire(round > 0);
        bool reusable = false;
        SAttempt attempt;
        try {
            attempt = lease.connection->Exchange(request, m_pool->HostHeader(), response, reusable);
        } catch (...) {
            lease.connection.reset();
            m_pool->Forget();
            throw;
        }
        if (!attempt.ec) {
            m_pool->Release(std::move(lease.connection), reusable);
            return response;
        }
        lease.connection.reset();
        m_pool->Forget();
        // The server may close a kept connection at any time; a request that never got
        // an answer on such a connection did not reach the server, so it is safe to send
        // it once more. Anything else is the caller's failure.
        const bool stale = lease.reused && !attempt.answerStarted && attempt.ec != beast::error::timeout &&
                           attempt.ec != bhttp::error::body_limit;
        if (stale && round == 0) continue;
        throw CHttpTransportError("HTTP " + request.method + " request failed while " + attempt.phase + ": " +
                                  CConnection::Describe(attempt.ec));
    }
}

const std::string& CHttpRequestExecutor::GetHost() const noexcept { return m_pool->Host(); }
std::uint16_t CHttpRequestExecutor::GetPort() const noexcept { return m_pool->Port(); }
const SHttpSettings& CHttpRequestExecutor::GetSettings() const noexcept { return m_pool->Settings(); }
std::size_t CHttpRequestExecutor::GetConnectionCount() const { return m_pool->Total(); }
std::size_t CHttpRequestExecutor::GetIdleConnectionCount() const { return m_pool->Idle(); }

}  // namespace agentclientlib::internal::http
