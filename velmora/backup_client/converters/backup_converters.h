#pragma once

// Backups, restore points, objects in backups (OIBs) and the backup agent's owner, from the
// records of the REST library to the messages of the management agent (which only reads them).
// Pure functions: a failure throws std::runtime_error and nothing is returned.

#include <memory>

#include "agentclientlib/types/BackupData.h"
#include "agentclientlib/types/OibData.h"
#include "agentclientlib/types/OwnershipInfo.h"
#include "agentclientlib/types/PointData.h"
#include "backup/agent/RestoreOib.pb.h"
#include "backup/common/Backup.pb.h"
#include "backup/common/BackupEnums.pb.h"
#include "backup/common/BackupOwnerInfo.pb.h"

namespace velmora::backup_client {

// The OIB list stays empty; the encryption state passes by number, unchecked.
agent::DTO::Backup::BackupInfo ConvertBackupInfoFromBackup(const agentclientlib::SBackupData& backup);
// `hasIndex` is the caller's finding. The size is the storage size, its bits kept in the signed field.
agent::DTO::Backup::BackupOib ConvertBackupOibFromBackup(const agentclientlib::SOibData& oib, bool hasIndex);
// Without a point record the type stays RPT_FULL. The OIB must not be empty.
agent::DTO::Backup::RestoreOib ConvertRestoreOibFromBackup(const std::shared_ptr<agentclientlib::SOibData>& oib,
                                                           const std::shared_ptr<agentclientlib::SPointData>& point);
agent::DTO::Backup::RestorePointType ConvertRestorePointType(agentclientlib::EPointAlgorithm algorithm);

agent::DTO::Backup::BackupOwnerInfo ConvertOwnerInfoFromBackup(const agentclientlib::SControlOwnerInfo& owner);
agent::DTO::Backup::BackupOwnerType ConvertOwnerTypeFromBackup(agentclientlib::EOwnershipType type);
agent::DTO::Backup::BackupOwnerMode ConvertOwnerModeFromBackup(agentclientlib::EOwnershipMode mode);

}  // namespace velmora::backup_client
