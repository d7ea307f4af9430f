/*
 * Expands the OwnershipType row of the enum table into its converter's definitions.
 */
#include "agentclientlib/scopes/enums/ownershipType/internal/OwnershipTypeDataConv.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_OwnershipType(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
