/*
 * Defines CRestAapProcessingTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CAapProcessingTypeDataConv.
 */
#include "agentclientlib/scopes/enums/aapProcessingType/RestAapProcessingTypeScope.h"

#include "agentclientlib/scopes/enums/aapProcessingType/internal/AapProcessingTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestAapProcessingTypeScope, internal::CAapProcessingTypeDataConv,
                                 AGENTCLIENTLIB_AAP_PROCESSING_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
