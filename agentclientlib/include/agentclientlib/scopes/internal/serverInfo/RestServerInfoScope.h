#pragma once

#include <memory>
#include <string>

#include "agentclientlib/scopes/RestScope.h"

namespace agentclientlib::internal {

class CRestApiClient;

// Asks the backup agent for the name of its machine (no session needed).
class CRestServerInfoScope : public CRestScope {
public:
    explicit CRestServerInfoScope(std::shared_ptr<CRestClientData> clientData);
    ~CRestServerInfoScope() override;

    std::string GetHostname();

private:
    std::shared_ptr<CRestApiClient> m_api;
};

}  // namespace agentclientlib::internal
