#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "agentclientlib/log/Logger.h"
#include "agentclientlib/types/RestConnectionInfo.h"

namespace agentclientlib::internal {

namespace http {
class CHttpRequestExecutor;
}

// The state one REST client shares with every scope it built: where the backup agent
// is, the request executor with its connection pool, the logger and the session.
class CRestClientData {
public:
    // A null writer logs to the standard streams.
    CRestClientData(const SRestConnectionInfo& connectionInfo, std::string host, std::uint16_t port,
                    std::shared_ptr<ILogWriter> logWriter);
    ~CRestClientData();
    CRestClientData(const CRestClientData&) = delete;
    CRestClientData& operator=(const CRestClientData&) = delete;

    SRestConnectionInfo GetConnectionInfo() const;
    // The event listener opens its websocket connection there directly, outside the pool.
    const std::string& GetHost() const noexcept { return m_host; }
    std::uint16_t GetPort() const noexcept { return m_port; }
    std::shared_ptr<http::CHttpRequestExecutor> GetRequestExecutor() const;

    // Login and logout replace the session while other threads send requests with it,
    // so both values are only read and written under a lock, as copies.
    std::string GetToken() const;
    std::string GetSessionId() const;
    void SetSession(const std::string& token, const std::string& sessionId);

    CLogger& GetLogger() const noexcept { return *m_logger; }
    std::shared_ptr<CLogger> GetLoggerPtr() const noexcept { return m_logger; }

private:
    const SRestConnectionInfo m_connectionInfo;
    const std::string m_host;
    const std::uint16_t m_port;
    std::shared_ptr<CLogger> m_logger;
    std::shared_ptr<http::CHttpRequestExecutor> m_requestExecutor;

    mutable std::mutex m_sessionMutex;
    std::string m_token;
    std::string m_sessionId;
};

}  // namespace agentclientlib::internal
