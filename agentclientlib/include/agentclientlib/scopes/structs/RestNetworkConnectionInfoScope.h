#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/NetworkConnectionInfo.h"

namespace agentclientlib {

// The backup agent's display texts of network endpoints, returned as it makes them.
class CRestNetworkConnectionInfoScope : public CRestScope {
public:
    explicit CRestNetworkConnectionInfoScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestNetworkConnectionInfoScope() override;

    // One text for the whole list; an empty element is sent as a JSON null.
    std::string GetMergedStr(const std::vector<std::shared_ptr<SNetworkConnectionInfo>>& infos);
    std::string ToStr(const SNetworkConnectionInfo& info);

private:
};

}  // namespace agentclientlib
