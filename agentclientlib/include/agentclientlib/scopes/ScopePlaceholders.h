#pragma once

// The REST scopes whose operations come with later parts of the library. Until then
// each is an empty scope on the client state (no requests, no operations), so that the
// client can already build and hand out every scope of its table. A scope that gets its
// operations leaves this table for a header of its own.

#include <memory>
#include <utility>

#include "agentclientlib/scopes/RestScope.h"

namespace agentclientlib {

class CRestClient;

#define AGENTCLIENTLIB_SCOPE_PLACEHOLDER(Name)                                         \
    class Name : public CRestScope {                                                  \
    public:                                                                           \
        explicit Name(std::shared_ptr<internal::CRestClientData> clientData)          \
            : CRestScope(std::move(clientData)) {}                                    \
    };

AGENTCLIENTLIB_SCOPE_PLACEHOLDER(CRestSearchScope)

#undef AGENTCLIENTLIB_SCOPE_PLACEHOLDER

// Keeps its client to reach the enum scope later; it may be used only while that
// client exists.
class CRestJobSessionScope : public CRestScope {
public:
    CRestJobSessionScope(std::shared_ptr<internal::CRestClientData> clientData, CRestClient* client)
        : CRestScope(std::move(clientData)), m_client(client) {}

protected:
    CRestClient* m_client;
};

}  // namespace agentclientlib
