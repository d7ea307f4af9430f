/*
 * Groups the backup agent's "/structs" calls behind one scope, which keeps a single child scope
 * for the display texts of network endpoints and hands it out on request.
 */
#pragma once

#include <memory>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/structs/RestNetworkConnectionInfoScope.h"

namespace agentclientlib {

// The backup agent's calls under "/structs".
class CRestStructsScope : public CRestScope {
public:
    explicit CRestStructsScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestStructsScope() override;

    // Returns the stored pointer itself, so every caller shares the one child scope; no new scope
    // is made per call.
    std::shared_ptr<CRestNetworkConnectionInfoScope> GetNetworkConnectionInfoScope() const {
        return m_networkConnectionInfoScope;
    }

private:
    std::shared_ptr<CRestNetworkConnectionInfoScope> m_networkConnectionInfoScope;
};

}  // namespace agentclientlib
