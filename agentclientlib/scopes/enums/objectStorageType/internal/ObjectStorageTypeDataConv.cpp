/*
 * Expands the ObjectStorageType row of the enum table into its converter's definitions.
 */
#include "agentclientlib/scopes/enums/objectStorageType/internal/ObjectStorageTypeDataConv.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_ObjectStorageType(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
