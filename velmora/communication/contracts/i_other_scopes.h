#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/agent/BackupProductInfo.pb.h"
#include "backup/agent/RestoreOib.pb.h"
#include "backup/common/Backup.pb.h"
#include "backup/common/BackupOwnerInfo.pb.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"

// name, result, (arguments)
#define VELMORA_IOTHERSCOPES_METHODS(METHOD)                                                                \
    METHOD(GetOibsForRestore, std::vector<::agent::DTO::Backup::RestoreOib>, (::common::Guid /*jobId*/))    \
    METHOD(FindBackups, std::vector<::agent::DTO::Backup::BackupInfo>,                                      \
           (::common::Guid /*repositoryId*/, ::common::Guid /*jobId*/))                                     \
    METHOD(FindAllRestorePoints, std::vector<::common::Guid>,                                               \
           (::common::Guid /*repositoryId*/, ::common::Guid /*backupId*/, bool /*sort*/))                   \
    METHOD(GetAllBackups, std::vector<::agent::DTO::Backup::BackupInfo>, ())                                \
    METHOD(Find, std::optional<::agent::DTO::Backup::BackupInfo>, (::common::Guid /*backupId*/))            \
    METHOD(FindOibById, std::optional<::agent::DTO::Backup::BackupOib>,                                     \
           (::common::Guid /*oibId*/, bool /*withIndex*/))                                                  \
    METHOD(FindRestoreOibById, std::optional<::agent::DTO::Backup::RestoreOib>, (::common::Guid /*oibId*/)) \
    METHOD(FindOib, std::optional<::agent::DTO::Backup::BackupOib>,                                         \
           (::common::Guid /*repositoryId*/, ::common::Guid /*oibId*/))                                     \
    METHOD(FindRestoreOib, std::optional<::agent::DTO::Backup::RestoreOib>,                                 \
           (::common::Guid /*repositoryId*/, ::common::Guid /*oibId*/))                                     \
    METHOD(FindAllOibs, std::vector<::agent::DTO::Backup::BackupOib>,                                       \
           (::common::Guid /*repositoryId*/, ::common::Guid /*restorePointId*/))                            \
    METHOD(FindBackupByJobId, std::optional<::agent::DTO::Backup::BackupInfo>,                              \
           (::common::Guid /*repositoryId*/, ::common::Guid /*jobId*/))                                     \
    METHOD(GetCurrentOwner, ::agent::DTO::Backup::BackupOwnerInfo, ())                                      \
    METHOD(CheckFDA, bool, ())                                                                              \
    METHOD(GetProductInfo, ::agent::DTO::Backup::ProductInfo, ())                                           \
    METHOD(IsJobSchedulingEnabled, bool, ())                                                                \
    METHOD(CollectLogs, void, (const std::string& /*path*/))                                                \
    METHOD(DeleteBackup, void, (::common::Guid /*repositoryId*/, ::common::Guid /*backupId*/))              \
    METHOD(TryResetOwner, void, ())                                                                         \
    METHOD(SetOwnerMode, void, (bool /*readOnly*/))                                                         \
    METHOD(SetJobSchedulingEnabled, void, (bool /*enabled*/))                                               \
    METHOD(ToUserFriendlyMessage, std::string, (const std::string& /*message*/))

namespace velmora::communication::contracts {

// Restore points, backups and their objects, ownership, product information, scheduling,
// log collection and user-friendly messages.
VELMORA_CONTRACT_INTERFACE(IOtherScopes, VELMORA_IOTHERSCOPES_METHODS)

}  // namespace velmora::communication::contracts
