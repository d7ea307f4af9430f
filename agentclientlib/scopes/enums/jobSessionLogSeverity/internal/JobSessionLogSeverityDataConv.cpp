/*
 * Expands the JobSessionLogSeverity row of the enum table into its converter's definitions.
 */
#include "agentclientlib/scopes/enums/jobSessionLogSeverity/internal/JobSessionLogSeverityDataConv.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_JobSessionLogSeverity(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
