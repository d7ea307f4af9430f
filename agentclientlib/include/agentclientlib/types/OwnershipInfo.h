#pragma once

#include <memory>
#include <string>

#include "agentclientlib/types/OwnershipEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// The backup agent's current owner.
struct SControlOwnerInfo {
    using Ptr = std::shared_ptr<SControlOwnerInfo>;
    CUuid id;  // nil when the answer names none
    std::string name;
    EOwnershipType type = EOwnershipType::NoOwner;
    std::string friendlyType;
    EOwnershipMode mode = EOwnershipMode::NotSet;
    std::string friendlyMode;
    bool isUnderMdm = false;
};

// What an ownership request asks for.
struct SRequestOwnershipData {
    using Ptr = std::shared_ptr<SRequestOwnershipData>;
    std::string name;
    EOwnershipMode mode = EOwnershipMode::NotSet;
    bool force = false;
};

}  // namespace agentclientlib
