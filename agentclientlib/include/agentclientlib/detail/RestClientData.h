#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agentclientlib/log/Logger.h"
#include "agentclientlib/types/RestConnectionInfo.h"

namespace agentclientlib::internal {

namespace http {
class CHttpRequestExecutor;
}
class CAnswerGate;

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
    // so its values are only read and written under a lock, as copies. The login secret is
    // the secret file's content the session was opened with (empty after a logout).
    std::string GetToken() const;
    std::string GetSessionId() const;
    void SetSession(const std::string& token, const std::string& sessionId, const std::string& loginSecret);

    // What of the session no text from the backup agent may carry on: the bearer token and
    // the login secret (the non-empty ones).
    std::vector<std::string> GetSessionSecrets() const;
    // The gate for texts from the backup agent that no call's answer brought (event messages,
    // the login answer's file path): the session's secrets only.
    CAnswerGate SessionGate() const;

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
    std::string m_loginSecret;
};

}  // namespace agentclientlib::internal
