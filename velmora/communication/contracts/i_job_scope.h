#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/agent/AgentBackupJobConfig.pb.h"
#include "backup/agent/BackupJobInfo.pb.h"
#include "backup/agent/JobStartOptions.pb.h"
#include "backup/agent/ResolvedVolumeObjectInfo.pb.h"
#include "backup/common/backup_job_configuration_info/BackupSourceInfo.pb.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"

// name, result, (arguments)
#define VELMORA_IJOBSCOPE_METHODS(METHOD)                                                                          \
    METHOD(Find, std::optional<::common::Guid>, (::common::Guid /*jobId*/))                                        \
    METHOD(FindIdByName, std::optional<::common::Guid>, (const std::string& /*name*/))                             \
    METHOD(FindAll, std::vector<::common::Guid>, ())                                                               \
    METHOD(GetInfo, ::agent::DTO::Backup::BackupJobInfo, (::common::Guid /*jobId*/))                               \
    METHOD(GetConfigurationInfo, ::agent::DTO::Backup::AgentBackupJobConfig, (::common::Guid /*jobId*/))           \
    METHOD(CheckValidity, std::vector<::agent::DTO::Backup::BackupJobValidityMessage>, (::common::Guid /*jobId*/)) \
    METHOD(GetUserData, std::string, (::common::Guid /*jobId*/))                                                   \
    METHOD(ResolveObjects, std::vector<::agent::DTO::Backup::ResolvedVolumeObjectInfo>,                            \
           (const std::vector<::agent::DTO::Backup::BackupSourceInfoVolume>& /*objects*/))                         \
    METHOD(CreateBackupJob, ::common::Guid, (const ::agent::DTO::Backup::AgentBackupJobConfig& /*config*/))        \
    METHOD(UpdateConfigurationInfo, void,                                                                          \
           (::common::Guid /*jobId*/, const ::agent::DTO::Backup::AgentBackupJobConfig& /*config*/))               \
    METHOD(SetUserData, void, (::common::Guid /*jobId*/, const std::string& /*userData*/))                         \
    METHOD(DeleteBackupJob, void, (::common::Guid /*jobId*/))                                                      \
    METHOD(Start, ::common::Guid, (::common::Guid /*jobId*/, const ::agent::DTO::Backup::JobStartOptions& /*options*/))

namespace velmora::communication::contracts {

// Backup jobs: find, list, read, validate, create, change, delete and start them.
VELMORA_CONTRACT_INTERFACE(IJobScope, VELMORA_IJOBSCOPE_METHODS)

}  // namespace velmora::communication::contracts
