#pragma once

// Backup servers, cloud service-provider targets and backup repositories between the messages of
// the management agent and the records of the REST library. `ToBackup` makes a record to send to
// the backup agent, `FromBackup` a message from a record it answered with. Pure functions: a
// failure throws std::runtime_error and nothing is returned.

#include <memory>
#include <vector>

#include "CommonTypes.pb.h"
#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/BackupServerData.h"
#include "agentclientlib/types/NetworkConnectionInfo.h"
#include "agentclientlib/types/NimbrelData.h"
#include "backup/agent/AgentBackupCommon.pb.h"
#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "backup/common/BackupEnums.pb.h"

namespace velmora::backup_client {

std::shared_ptr<agentclientlib::SNetworkConnectionInfo> ConvertServerConnectionInfoToBackup(
    const proto::common::ServerConnectionInfo& connection);
proto::common::ServerConnectionInfo ConvertServerConnectionInfoFromBackup(
    const agentclientlib::SNetworkConnectionInfo& endpoint);

// The password goes in both directions as it is (the management agent gets it back). An empty
// endpoint in the record fails the conversion.
std::shared_ptr<agentclientlib::SBackupServerData> ConvertBackupServerInfoToBackup(
    const agent::DTO::Backup::BackupServerInfo& server);
agent::DTO::Backup::BackupServerInfo ConvertBackupServerInfoFromBackup(const agentclientlib::SBackupServerData& server);

std::shared_ptr<agentclientlib::SCloudPasswordData> ConvertPasswordDataToBackup(
    const agent::DTO::Backup::CloudServiceProviderPassword& password);
// The first connection is the main endpoint, and every connection, the first included, a gate.
std::shared_ptr<agentclientlib::SNimbrelData> ConvertCloudServiceProviderInfoToBackup(
    const agent::DTO::Backup::CloudServiceProviderInfo& provider);
// The connections are the target's endpoints (ConvertNimbrelEndpointsFromBackup); the password
// never travels back: it is present, empty and plain.
agent::DTO::Backup::CloudServiceProviderInfo ConvertCloudServiceProviderInfoFromBackup(
    const agentclientlib::SNimbrelData& provider);
// A target's endpoints as the management agent knows them: the gates in their order, then the
// main endpoint. An empty gate fails the conversion.
std::vector<proto::common::ServerConnectionInfo> ConvertNimbrelEndpointsFromBackup(
    const agentclientlib::SNimbrelData& provider);

// BTT_EXTERNAL_REPOSITORY and ObjectStorage are counterparts; BTT_NONE and ExternalRepository
// have none and throw "Unknown backup repository type. {}".
agentclientlib::EBackupRepositoryType ConvertBackupRepositoryType(agent::DTO::Backup::BackupTargetType type);
agent::DTO::Backup::BackupTargetType ConvertBackupRepositoryType(agentclientlib::EBackupRepositoryType type);

std::shared_ptr<agentclientlib::SBackupRepositoryData> ConvertBackupRepositoryInfoToBackup(
    const agent::DTO::Backup::BackupRepositoryInfo& repository);
agent::DTO::Backup::BackupRepositoryInfo ConvertBackupRepositoryInfoFromBackup(
    const agentclientlib::SBackupRepositoryData& repository);
// Capacity from the total space, free space from the free space.
agent::DTO::Backup::BackupRepositorySizeInfo ConvertRepositorySizeFromBackup(
    const agentclientlib::SBackupRepositorySize& size);

}  // namespace velmora::backup_client
