#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace agentclientlib::internal::http {

struct SHttpHeader {
    std::string name;
    std::string value;
};

struct SHttpRequest {
    std::string method;                // "GET", "POST", ...
    std::string target;                // path, already encoded, with its query
    std::vector<SHttpHeader> headers;  // sent in this order, after Host
    // No value: the request carries no body and no Content-Length. A value is sent
    // whatever the method (the backup agent has GET calls with bodies).
    std::optional<std::string> body;
    std::string contentType = "application/json";  // empty: no Content-Type header
};

struct SHttpResponse {
    int status = 0;
    std::vector<SHttpHeader> headers;
    std::string body;

    // The first header of that name (case-insensitive), if any.
    std::optional<std::string> GetHeader(std::string_view name) const;
};

struct SHttpSettings {
    std::size_t maxConnections = 10;
    std::chrono::milliseconds idleTimeToLive{1000};
    std::chrono::milliseconds connectTimeout{30'000};
    // The whole exchange of one request: writing it and reading the full answer.
    std::chrono::milliseconds exchangeTimeout{600'000};
    // The longest body taken; a longer one fails the exchange, a chunked one at the chunk whose
    // size passes the limit. A chunked body of more than 128 KiB is given address space for this
    // much at once (memory only as it is written).
    std::uint64_t bodyLimit = 256ull * 1024 * 1024;
};

// The exchange itself failed: no connection, the connection broke, a time-out,
// or an answer that is not HTTP or too large. Texts never carry headers or bodies.
class CHttpTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// HTTP/1.1 client of one host and port with a pool of keep-alive connections.
// Thread-safe: any number of threads may execute requests at once; each takes its
// own connection (up to maxConnections, further callers wait for one). Idle
// connections are closed by a clean-up thread once they have waited idleTimeToLive.
// A request that fails on a reused connection before any byte of an answer came
// back (the server had closed it meanwhile) is sent once more on a new connection.
class CHttpRequestExecutor {
public:
    CHttpRequestExecutor(std::string host, std::uint16_t port, SHttpSettings settings = {});
    ~CHttpRequestExecutor();
    CHttpRequestExecutor(const CHttpRequestExecutor&) = delete;
    CHttpRequestExecutor& operator=(const CHttpRequestExecutor&) = delete;

    // Any status is a result; only transport failures throw (CHttpTransportError).
    SHttpResponse Execute(const SHttpRequest& request);

    const std::string& GetHost() const noexcept;
    std::uint16_t GetPort() const noexcept;
    const SHttpSettings& GetSettings() const noexcept;

    // Open connections, idle and in use.
    std::size_t GetConnectionCount() const;
    std::size_t GetIdleConnectionCount() const;

private:
    class CConnection;
    class CPool;
    std::unique_ptr<CPool> m_pool;
};

}  // namespace agentclientlib::internal::http
