#pragma once

// The REST scopes whose operations come with later parts of the library. Until then
// each is an empty scope on the client state (no requests, no operations), so that the
// client can already build and hand out every scope of its table. A scope that gets its
// operations leaves this table for a header of its own.

#include <memory>
#include <utility>

#include "agentclientlib/scopes/RestScope.h"

namespace agentclientlib {

#define AGENTCLIENTLIB_SCOPE_PLACEHOLDER(Name)                                         \
    class Name : public CRestScope {                                                  \
    public:                                                                           \
        explicit Name(std::shared_ptr<internal::CRestClientData> clientData)          \
            : CRestScope(std::move(clientData)) {}                                    \
    };

AGENTCLIENTLIB_SCOPE_PLACEHOLDER(CRestBackupJobScope)

#undef AGENTCLIENTLIB_SCOPE_PLACEHOLDER

}  // namespace agentclientlib
