#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/agent/AgentBackupCommon.pb.h"
#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"

// name, result, (arguments)
#define VELMORA_IREPOSITORYSCOPE_METHODS(METHOD)                                                               \
    METHOD(FindAll, std::vector<::agent::DTO::Backup::BackupRepositoryInfo>, ())                               \
    METHOD(Find, std::optional<::agent::DTO::Backup::BackupRepositoryInfo>, (::common::Guid /*repositoryId*/)) \
    METHOD(FindSizeInfo, std::optional<::agent::DTO::Backup::BackupRepositorySizeInfo>,                        \
           (::common::Guid /*repositoryId*/))                                                                  \
    METHOD(FindFolderRepositoryByLocation, std::optional<::agent::DTO::Backup::BackupRepositoryInfo>,          \
           (const ::agent::DTO::Backup::BackupRepositoryInfo& /*location*/))                                   \
    METHOD(HealthCheckIsSupported, bool, (::common::Guid /*repositoryId*/))                                    \
    METHOD(Create, ::agent::DTO::Backup::BackupRepositoryInfo,                                                 \
           (const ::agent::DTO::Backup::BackupRepositoryInfo& /*repository*/))                                 \
    METHOD(Update, ::agent::DTO::Backup::BackupRepositoryInfo,                                                 \
           (const ::agent::DTO::Backup::BackupRepositoryInfo& /*repository*/))                                 \
    METHOD(Delete, void, (::common::Guid /*repositoryId*/))

namespace velmora::communication::contracts {

// Backup repositories: list, find, size, health-check support, create, change, delete.
VELMORA_CONTRACT_INTERFACE(IRepositoryScope, VELMORA_IREPOSITORYSCOPE_METHODS)

}  // namespace velmora::communication::contracts
