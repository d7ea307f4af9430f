#pragma once

// A backup job's configuration between the management agent's messages and the REST
// library's job records, both ways, and the job and repository-size information read back.
//
// Enumerations cross as their numbers (only the GFS month is shifted by one): a number one
// side does not know is carried over unchanged, and the REST library refuses it when it turns
// the record into its wire form. The two directions are not exact inverses: passwords never
// travel back, and each direction drops or fills what its own side does not hold.
// Nothing here logs a message or a record: passwords travel in them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonEnums.pb.h"
#include "agentclientlib/types/BackupJobInfo.h"
#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/FileLevelBackupJobData.h"
#include "agentclientlib/types/VolumeLevelBackupJobData.h"
#include "backup/agent/AgentBackupCommon.pb.h"
#include "backup/agent/AgentBackupJobConfig.pb.h"
#include "backup/agent/BackupJobInfo.pb.h"

namespace agentclientlib {
struct SJobSessionData;
}  // namespace agentclientlib

namespace velmora::backup_client {

// The job kind of a protobuf backup mode: VolumeLevel for JBM_ENTIRE_COMPUTER and JBM_VOLUME,
// FileLevel for JBM_FOLDER, Unknown for any other number.
agentclientlib::EBackupJobMode ConvertBackupModeToBackup(int backupMode);

// The record of the job kind that `source_info.backup_mode` names (file-level for
// JBM_FOLDER, volume-level for JBM_ENTIRE_COMPUTER and JBM_VOLUME; for any other number a bare
// record with mode Unknown and nothing else converted); the caller converts the pointer down by
// the mode written into it. Never null. Throws when `repository_id` is no GUID or a schedule
// time is out of range.
std::shared_ptr<agentclientlib::SBackupJobCommonData> ConvertJobConfigToBackup(
    const agent::DTO::Backup::AgentBackupJobConfig& config);
agentclientlib::SHealthCheckInfo ConvertHealthCheckInfoToBackup(const agent::DTO::Backup::HealthCheckInfo& info);

agent::DTO::Backup::AgentBackupJobConfig ConvertFileLevelJobConfigFromBackup(
    const agentclientlib::SFileLevelBackupJobData& data, const std::string& userData);
agent::DTO::Backup::AgentBackupJobConfig ConvertVolumeLevelJobConfigFromBackup(
    const agentclientlib::SVolumeLevelBackupJobData& data, const std::string& userData);
// What both job kinds share; `source_info` and `aap_info` are the kinds' own.
agent::DTO::Backup::AgentBackupJobConfig ConvertJobCommonDataFromBackup(
    const agentclientlib::SBackupJobCommonData& data, std::string userData);
agent::DTO::Backup::HealthCheckInfo ConvertHealthCheckInfoFromBackup(const agentclientlib::SHealthCheckInfo& info);
agent::DTO::Backup::BackupSourceInfoVolume ConvertVolumeObjectFromBackup(
    const agentclientlib::SVolumeBackupObjectInfo& object);
// `lastSession` may be empty; then the message carries no last backup time.
agent::DTO::Backup::BackupJobInfo ConvertBackupJobInfoFromBackup(
    const agentclientlib::SBackupJobShortInfo& info,
    const std::shared_ptr<const agentclientlib::SJobSessionData>& lastSession);

// Element i is bit i of the mask.
std::vector<bool> BitMaskToArray(uint32_t mask, std::size_t count);
// Bit i is element i. Throws (an internal assertion error) when the array has more elements
// than T has bits, or another count than `expectedSize`.
template <class T>
T ArrayToBitMask(const std::vector<bool>& array, std::size_t expectedSize);
// The index of the first true element of seven; none true is logged and gives 0. Throws (an
// internal assertion error) for another count than seven.
template <class T>
T ArrayToEnumValue(const std::vector<bool>& array);

extern template unsigned int ArrayToBitMask<unsigned int>(const std::vector<bool>& array, std::size_t expectedSize);
extern template proto::common::DayOfWeek ArrayToEnumValue<proto::common::DayOfWeek>(const std::vector<bool>& array);

}  // namespace velmora::backup_client
