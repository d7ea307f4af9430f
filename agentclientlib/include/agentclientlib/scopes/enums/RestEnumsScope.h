#pragma once

#include <memory>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/enums/EnumScopes.h"

namespace agentclientlib {

// Holds one of every enum scope (AGENTCLIENTLIB_ENUM_SCOPES of the enum table), all on the
// client state it was built with. Read-only after construction: the getters may be called
// from any thread, and a scope taken from one stays usable after the holder is gone.
class CRestEnumsScope : public CRestScope {
public:
    explicit CRestEnumsScope(const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestEnumsScope() override;

#define AGENTCLIENTLIB_ENUMS_SCOPE_GETTER_(Name) \
    std::shared_ptr<CRest##Name##Scope> Get##Name##Scope() const { return m_##Name; }
    AGENTCLIENTLIB_ENUM_SCOPES(AGENTCLIENTLIB_ENUMS_SCOPE_GETTER_)
#undef AGENTCLIENTLIB_ENUMS_SCOPE_GETTER_

private:
#define AGENTCLIENTLIB_ENUMS_SCOPE_FIELD_(Name) const std::shared_ptr<CRest##Name##Scope> m_##Name;
    AGENTCLIENTLIB_ENUM_SCOPES(AGENTCLIENTLIB_ENUMS_SCOPE_FIELD_)
#undef AGENTCLIENTLIB_ENUMS_SCOPE_FIELD_
};

}  // namespace agentclientlib
