#pragma once

#include <memory>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/enums/dbSortType/RestDbSortTypeScope.h"
#include "agentclientlib/scopes/enums/userProfileElement/RestUserProfileElementScope.h"

// Every enum scope, in the order the holder builds them (and releases them backwards):
// X(Name) for the scope CRest<Name>Scope and its getter Get<Name>Scope.
#define AGENTCLIENTLIB_ENUM_SCOPES(X) \
    X(DbSortType)                     \
    X(UserProfileElement)

namespace agentclientlib {

// Holds one of every enum scope, all on the client state it was built with. Read-only
// after construction: the getters may be called from any thread, and a scope taken from
// one stays usable after the holder is gone.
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
