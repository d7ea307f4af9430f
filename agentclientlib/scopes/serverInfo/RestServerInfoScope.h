#pragma once

#include <memory>
#include <string>

#include "agentclientlib/scopes/RestScope.h"

namespace agentclientlib::internal {

// Asks the backup agent for the name of its machine (no session needed).
class CRestServerInfoScope : public CRestScope {
public:
    explicit CRestServerInfoScope(std::shared_ptr<CRestClientData> clientData);
    ~CRestServerInfoScope() override;

    std::string GetHostname();

private:
};

}  // namespace agentclientlib::internal
