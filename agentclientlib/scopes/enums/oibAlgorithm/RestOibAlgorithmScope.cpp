/*
 * Defines CRestOibAlgorithmScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through COibAlgorithmDataConv.
 */
#include "agentclientlib/scopes/enums/oibAlgorithm/RestOibAlgorithmScope.h"

#include "agentclientlib/scopes/enums/oibAlgorithm/internal/OibAlgorithmDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestOibAlgorithmScope, internal::COibAlgorithmDataConv,
                                 AGENTCLIENTLIB_OIB_ALGORITHM_SCOPE_CALLS)

}  // namespace agentclientlib
