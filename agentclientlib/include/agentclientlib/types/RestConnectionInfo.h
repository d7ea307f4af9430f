#pragma once

#include "agentclientlib/types/OwnershipEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// What the caller tells a REST client about itself.
struct SRestConnectionInfo {
    // The kind of owner the client claims when it opens a session.
    EOwnershipType ownershipType = EOwnershipType::NoOwner;
    // The caller's fixed identity, sent when a session is opened.
    CUuid clientId;
};

}  // namespace agentclientlib
