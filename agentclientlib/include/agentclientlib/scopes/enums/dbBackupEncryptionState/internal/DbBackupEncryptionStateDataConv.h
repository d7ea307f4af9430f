/*
 * Expands the enum table's DbBackupEncryptionState row through
 * AGENTCLIENTLIB_DECLARE_ENUM_DATACONV, inside agentclientlib::internal.
 */
#pragma once

#include "agentclientlib/internal/EnumDataConv.h"
#include "agentclientlib/internal/dto/RestEnumsDto.h"
#include "agentclientlib/types/RestEnums.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_DbBackupEncryptionState(AGENTCLIENTLIB_DECLARE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
