/*
 * Expands the StartJobResult row of the enum table into its converter's definitions.
 */
#include "agentclientlib/scopes/enums/startJobResult/internal/StartJobResultDataConv.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_StartJobResult(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
