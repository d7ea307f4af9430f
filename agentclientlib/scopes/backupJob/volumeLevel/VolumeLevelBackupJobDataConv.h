#pragma once

#include <memory>

#include "agentclientlib/types/VolumeLevelBackupJobData.h"
#include "internal/dto/RestEnumsDto.h"
#include "scopes/backupJob/volumeLevel/VolumeLevelBackupJobDtos.h"

namespace agentclientlib::internal {

// Volume-level jobs between their wire objects and records. The common part is the
// common job data conversion's. Reading fills the members in order, so the first failing
// member decides the error: a required object that is null ("Pointer to <class>
// shouldn't be null."), a required text ("Can't get value from null-pointer to DTO
// String."), or an enum the converters refuse. Passwords and password file paths travel
// unchanged.
class CVolumeLevelBackupJobDataConv {
public:
    // null <-> empty pointer
    static std::shared_ptr<SVolumeLevelBackupJobData> FromDto(
        const dto::Object<dto::CVolumeLevelBackupJobDataDto>& dto);
    static dto::Object<dto::CVolumeLevelBackupJobDataDto> ToDto(const std::shared_ptr<SVolumeLevelBackupJobData>& data);

    static SVolumeBackupObjectsSetInfo FromDtoVolumeBackupObjectsSetInfo(
        const dto::Object<dto::CVolumeBackupObjectsSetInfoDto>& dto);
    static dto::Object<dto::CVolumeBackupObjectsSetInfoDto> ToDtoVolumeBackupObjectsSetInfo(
        const SVolumeBackupObjectsSetInfo& info);
    static SVolumeBackupObjectInfo FromDtoVolumeBackupObjectInfo(
        const dto::Object<dto::CVolumeBackupObjectInfoDto>& dto);
    static dto::Object<dto::CVolumeBackupObjectInfoDto> ToDtoVolumeBackupObjectInfo(
        const SVolumeBackupObjectInfo& info);
    static SResolvedObjectInfo FromDtoResolvedObjectInfo(const dto::Object<dto::CResolvedObjectInfoDto>& dto);
    static dto::Object<dto::CResolvedObjectInfoDto> ToDtoResolvedObjectInfo(const SResolvedObjectInfo& info);

    // 0 to 4 only, both ways; failures are exc::CRestApiException with trace lines.
    static EVolumeBackupObjectType FromDtoVolumeBackupObjectType(const dto::Enum<dto::EVolumeBackupObjectTypeDto>& dto);
    static dto::Enum<dto::EVolumeBackupObjectTypeDto> ToDtoVolumeBackupObjectType(const EVolumeBackupObjectType& type);

    // null <-> empty pointer
    static std::shared_ptr<SAapInfo> FromDtoAapInfo(const dto::Object<dto::CAapInfoDto>& dto);
    static dto::Object<dto::CAapInfoDto> ToDtoAapInfo(const std::shared_ptr<SAapInfo>& info);
    static std::shared_ptr<SOracleInfo> FromDtoOracleInfo(const dto::Object<dto::COracleInfoDto>& dto);
    static dto::Object<dto::COracleInfoDto> ToDtoOracleInfo(const std::shared_ptr<SOracleInfo>& info);
    static std::shared_ptr<SMySQLInfo> FromDtoMySQLInfo(const dto::Object<dto::CMySQLInfoDto>& dto);
    static dto::Object<dto::CMySQLInfoDto> ToDtoMySQLInfo(const std::shared_ptr<SMySQLInfo>& info);
    static std::shared_ptr<SPostgreSQLInfo> FromDtoPostgreSQLInfo(const dto::Object<dto::CPostgreSQLInfoDto>& dto);
    static dto::Object<dto::CPostgreSQLInfoDto> ToDtoPostgreSQLInfo(const std::shared_ptr<SPostgreSQLInfo>& info);

    static SAapCredentials FromDtoAapCredentials(const dto::Object<dto::CAapCredentialsDto>& dto);
    static dto::Object<dto::CAapCredentialsDto> ToDtoAapCredentials(const SAapCredentials& credentials);
    static SOracleArchivedLogsTruncationConfig FromDtoOracleArchivedLogsTruncationConfig(
        const dto::Object<dto::COracleArchivedLogsTruncationConfigDto>& dto);
    static dto::Object<dto::COracleArchivedLogsTruncationConfigDto> ToDtoOracleArchivedLogsTruncationConfig(
        const SOracleArchivedLogsTruncationConfig& config);
};

}  // namespace agentclientlib::internal
