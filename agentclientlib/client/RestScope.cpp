/*
 * Serves as the base of the scopes: each keeps the shared client data, builds its own API client
 * over it, and reaches the client's one logger through that data.
 */
#include "agentclientlib/scopes/RestScope.h"

#include <utility>

#include "http/RestApiClient.h"

namespace agentclientlib {

CRestScope::CRestScope(std::shared_ptr<internal::CRestClientData> clientData)
    : m_clientData(std::move(clientData)),
      m_api(std::make_shared<internal::CRestApiClient>(m_clientData)) {}

CRestScope::~CRestScope() = default;

CLogger& CRestScope::GetLogger() const noexcept { return m_clientData->GetLogger(); }

std::shared_ptr<CLogger> CRestScope::GetLoggerPtr() const noexcept { return m_clientData->GetLoggerPtr(); }

}  // namespace agentclientlib
