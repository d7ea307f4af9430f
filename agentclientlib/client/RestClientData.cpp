#include "agentclientlib/detail/RestClientData.h"

#include <utility>

#include "http/HttpRequestExecutor.h"

namespace agentclientlib::internal {

CRestClientData::CRestClientData(const SRestConnectionInfo& connectionInfo, std::string host, std::uint16_t port,
                                 std::shared_ptr<ILogWriter> logWriter)
    : m_connectionInfo(connectionInfo),
      m_host(std::move(host)),
      m_port(port),
      m_logger(std::make_shared<CLogger>(std::move(logWriter))),
      m_requestExecutor(std::make_shared<http::CHttpRequestExecutor>(m_host, m_port)) {}

CRestClientData::~CRestClientData() = default;

SRestConnectionInfo CRestClientData::GetConnectionInfo() const { return m_connectionInfo; }

std::shared_ptr<http::CHttpRequestExecutor> CRestClientData::GetRequestExecutor() const {
    return m_requestExecutor;
}

std::string CRestClientData::GetToken() const {
    std::lock_guard lock(m_sessionMutex);
    return m_token;
}

std::string CRestClientData::GetSessionId() const {
    std::lock_guard lock(m_sessionMutex);
    return m_sessionId;
}

void CRestClientData::SetSession(const std::string& token, const std::string& sessionId) {
    std::lock_guard lock(m_sessionMutex);
    m_token = token;
    m_sessionId = sessionId;
}

}  // namespace agentclientlib::internal
