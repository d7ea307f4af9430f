/*
 * Expands the FlrFileType row of the enum table into its converter.
 */
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_FlrFileType(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
