#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"

// name, result, (arguments)
#define VELMORA_IBACKUPSERVERSCOPE_METHODS(METHOD)                                                                     \
    METHOD(FindAll, std::vector<::agent::DTO::Backup::BackupServerInfo>, ())                                           \
    METHOD(FindById, std::optional<::agent::DTO::Backup::BackupServerInfo>, (::common::Guid /*serverId*/))             \
    METHOD(FindByName, std::optional<::agent::DTO::Backup::BackupServerInfo>, (const std::string& /*name*/))           \
    METHOD(Resync, void, (::common::Guid /*serverId*/))                                                                \
    METHOD(Create, ::agent::DTO::Backup::BackupServerInfo, (const ::agent::DTO::Backup::BackupServerInfo& /*server*/)) \
    METHOD(Update, void, (const ::agent::DTO::Backup::BackupServerInfo& /*server*/))                                   \
    METHOD(SetMainHaskorFlag, void, (::common::Guid /*serverId*/, bool /*isMain*/))                                    \
    METHOD(TryDelete, bool, (::common::Guid /*serverId*/))

namespace velmora::communication::contracts {

// Backup servers: list, find, resync, create, change, mark the main one, delete.
VELMORA_CONTRACT_INTERFACE(IBackupServerScope, VELMORA_IBACKUPSERVERSCOPE_METHODS)

}  // namespace velmora::communication::contracts
