/*
 * Expands the JobSessionType row of the enum table into its converter's definitions.
 */
#include "agentclientlib/scopes/enums/jobSessionType/internal/JobSessionTypeDataConv.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_JobSessionType(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
