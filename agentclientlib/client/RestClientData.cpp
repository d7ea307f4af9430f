/*
 * Holds the state that every scope of one client shares: connection info, host and port, a logger,
 * and one HTTP request executor made for that host and port. SetSession writes the token, session
 * id and login secret together under one mutex, and the getters read under the same mutex, so a
 * reader never mixes values from two sessions.
 */
#include "agentclientlib/detail/RestClientData.h"

#include <utility>

#include "http/HttpRequestExecutor.h"
#include "internal/AnswerGate.h"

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

std::shared_ptr<http::CHttpRequestExecutor> CRestClientData::GetRequestExecutor() const { return m_requestExecutor; }

std::string CRestClientData::GetToken() const {
    std::lock_guard lock(m_sessionMutex);
    return m_token;
}

std::string CRestClientData::GetSessionId() const {
    std::lock_guard lock(m_sessionMutex);
    return m_sessionId;
}

void CRestClientData::SetSession(const std::string& token, const std::string& sessionId,
                                 const std::string& loginSecret) {
    std::lock_guard lock(m_sessionMutex);
    m_token = token;
    m_sessionId = sessionId;
    m_loginSecret = loginSecret;
}

// Empty values are left out, so before any SetSession the vector is empty; with a token and a
// login secret set it holds two entries, token first.
std::vector<std::string> CRestClientData::GetSessionSecrets() const {
    std::vector<std::string> secrets;
    std::lock_guard lock(m_sessionMutex);
    if (!m_token.empty()) secrets.push_back(m_token);
    if (!m_loginSecret.empty()) secrets.push_back(m_loginSecret);
    return secrets;
}

// Each call builds the gate from the secrets held at that moment.
CAnswerGate CRestClientData::SessionGate() const { return CAnswerGate(GetSessionSecrets()); }

}  // namespace agentclientlib::internal
