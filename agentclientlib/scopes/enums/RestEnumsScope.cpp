#include "agentclientlib/scopes/enums/RestEnumsScope.h"

namespace agentclientlib {

// The fields are built in the order of their declaration; should one fail, those already
// built are released backwards before the exception leaves.
#define AGENTCLIENTLIB_ENUMS_SCOPE_INIT_(Name) , m_##Name(std::make_shared<CRest##Name##Scope>(clientData))
CRestEnumsScope::CRestEnumsScope(const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData) AGENTCLIENTLIB_ENUM_SCOPES(AGENTCLIENTLIB_ENUMS_SCOPE_INIT_) {}
#undef AGENTCLIENTLIB_ENUMS_SCOPE_INIT_

CRestEnumsScope::~CRestEnumsScope() = default;

}  // namespace agentclientlib
