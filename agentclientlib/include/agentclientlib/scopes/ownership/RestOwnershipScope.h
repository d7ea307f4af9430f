#pragma once

#include <memory>
#include <string>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/OwnershipInfo.h"

namespace agentclientlib {

// Who owns the backup agent: read, request, change the mode, reset.
class CRestOwnershipScope : public CRestScope {
public:
    explicit CRestOwnershipScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestOwnershipScope() override;

    void Request(const std::string& name, EOwnershipMode mode, bool force);
    void SetMode(EOwnershipMode mode);
    void Reset(bool force);
    // Never null.
    std::shared_ptr<SControlOwnerInfo> Get();
    bool GetHasOwner();

private:
};

}  // namespace agentclientlib
