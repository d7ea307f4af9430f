/*
 * Converts volume-level backup jobs and their nested parts between the DTO objects of the REST
 * layer and the library's records, in both directions. FromDto and ToDto leave the common job part
 * to JobFromDto and JobToDto and fill only the two volume-level members in a callback. From there
 * each converter descends: the objects set to its objects, the AAP info to its Oracle, MySQL and
 * PostgreSQL parts, and each of those to credentials and, for Oracle, a truncation config. Parts
 * held by shared pointer map null to an empty pointer and back; parts held by value pass through
 * RequireDto when read and always yield an object when written.
 */
#include "scopes/backupJob/volumeLevel/VolumeLevelBackupJobDataConv.h"

#include "internal/CommonDataConv.h"
#include "internal/EnumDataConv.h"
#include "scopes/backupJob/JobConvHelpers.h"
#include "scopes/backupJob/JobKindConv.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

namespace {

// Object kinds have texts of their own here ("volume type"), unlike the enum's converter.
constexpr SEnumConvRule kVolumeTypeRule{&dto::EnumInfoOf<dto::EVolumeBackupObjectTypeDto>,
                                        false,
                                        "DTO shouldn't be null.",
                                        0,
                                        "volume type",
                                        "volume type",
                                        true,
                                        "inner",
                                        false};

// The part every database kind has: how it is processed and with which account.
template <class R, class D>
void DatabaseFromDto(const D& dto, R& info) {
    // Shared by the three database readers; R and D only need processingType and credentials
    // members. Credentials are held by value and read through FromDtoAapCredentials, which passes
    // them through RequireDto, so every database part needs a credentials object.
    info.processingType = CAapProcessingTypeDataConv::FromDto(dto.processingType);
    info.credentials = CVolumeLevelBackupJobDataConv::FromDtoAapCredentials(dto.credentials);
}

// The template order is <D, R>, so callers name only the DTO type and R is deduced from the
// argument, as in DatabaseToDto<dto::COracleInfoDto>(*info); DatabaseFromDto deduces both.
template <class D, class R>
std::shared_ptr<D> DatabaseToDto(const R& info) {
    auto dto = std::make_shared<D>();
    dto->processingType = CAapProcessingTypeDataConv::ToDto(info.processingType);
    dto->credentials = CVolumeLevelBackupJobDataConv::ToDtoAapCredentials(info.credentials);
    return dto;
}

}  // namespace

std::shared_ptr<SVolumeLevelBackupJobData> CVolumeLevelBackupJobDataConv::FromDto(
    const dto::Object<dto::CVolumeLevelBackupJobDataDto>& dto) {
    // The lambda gets the wire object and the record being built and sets only objectsForBackup
    // and aapInfo; everything else about the job is JobFromDto's.
    return JobFromDto<SVolumeLevelBackupJobData>(
        dto, [](const dto::CVolumeLevelBackupJobDataDto& wire, SVolumeLevelBackupJobData& data) {
            // objectsForBackup is held by value and goes through RequireDto, while aapInfo may be
            // null and then stays an empty pointer.
            data.objectsForBackup = FromDtoVolumeBackupObjectsSetInfo(wire.objectsForBackup);
            data.aapInfo = FromDtoAapInfo(wire.aapInfo);
        });
}

dto::Object<dto::CVolumeLevelBackupJobDataDto> CVolumeLevelBackupJobDataConv::ToDto(
    const std::shared_ptr<SVolumeLevelBackupJobData>& data) {
    return JobToDto<dto::CVolumeLevelBackupJobDataDto>(
        data, [](const SVolumeLevelBackupJobData& job, dto::CVolumeLevelBackupJobDataDto& wire) {
            // The by-value objects set always yields a wire object; aapInfo is written as null
            // when the record holds none.
            wire.objectsForBackup = ToDtoVolumeBackupObjectsSetInfo(job.objectsForBackup);
            wire.aapInfo = ToDtoAapInfo(job.aapInfo);
        });
}

SVolumeBackupObjectsSetInfo CVolumeLevelBackupJobDataConv::FromDtoVolumeBackupObjectsSetInfo(
    const dto::Object<dto::CVolumeBackupObjectsSetInfoDto>& dto) {
    const auto& wire = RequireDto(dto);
    SVolumeBackupObjectsSetInfo info;
    info.shouldBackupEntireMachine = CCommonDataConv::GetBool(wire.shouldBackupEntireMachine);
    // Elements are converted one by one with FromDtoVolumeBackupObjectInfo, so the first element
    // that fails decides the error.
    info.objects = FromDtoList(wire.objects, &FromDtoVolumeBackupObjectInfo);
    return info;
}

dto::Object<dto::CVolumeBackupObjectsSetInfoDto> CVolumeLevelBackupJobDataConv::ToDtoVolumeBackupObjectsSetInfo(
    const SVolumeBackupObjectsSetInfo& info) {
    auto dto = std::make_shared<dto::CVolumeBackupObjectsSetInfoDto>();
    dto->shouldBackupEntireMachine = CCommonDataConv::ToDtoBoolean(info.shouldBackupEntireMachine);
    dto->objects = ToDtoList<dto::Object<dto::CVolumeBackupObjectInfoDto>>(info.objects, &ToDtoVolumeBackupObjectInfo);
    return dto;
}

SVolumeBackupObjectInfo CVolumeLevelBackupJobDataConv::FromDtoVolumeBackupObjectInfo(
    const dto::Object<dto::CVolumeBackupObjectInfoDto>& dto) {
    const auto& wire = RequireDto(dto);
    SVolumeBackupObjectInfo info;
    // The object text is required, and objType must be a value kVolumeTypeRule accepts.
    info.object = CCommonDataConv::FromDtoStringRequired(wire.object);
    info.objType = FromDtoVolumeBackupObjectType(wire.objType);
    return info;
}

dto::Object<dto::CVolumeBackupObjectInfoDto> CVolumeLevelBackupJobDataConv::ToDtoVolumeBackupObjectInfo(
    const SVolumeBackupObjectInfo& info) {
    auto dto = std::make_shared<dto::CVolumeBackupObjectInfoDto>();
    dto->object = CCommonDataConv::ToDtoString(info.object);
    dto->objType = ToDtoVolumeBackupObjectType(info.objType);
    return dto;
}

SResolvedObjectInfo CVolumeLevelBackupJobDataConv::FromDtoResolvedObjectInfo(
    const dto::Object<dto::CResolvedObjectInfoDto>& dto) {
    const auto& wire = RequireDto(dto);
    SResolvedObjectInfo info;
    // All three texts are required, so an answer element lacking any of them makes the whole
    // resolve call fail.
    info.sourceInput = CCommonDataConv::FromDtoStringRequired(wire.sourceInput);
    info.displayName = CCommonDataConv::FromDtoStringRequired(wire.displayName);
    info.resolveDetails = CCommonDataConv::FromDtoStringRequired(wire.resolveDetails);
    info.objectType = FromDtoVolumeBackupObjectType(wire.objectType);
    return info;
}

dto::Object<dto::CResolvedObjectInfoDto> CVolumeLevelBackupJobDataConv::ToDtoResolvedObjectInfo(
    const SResolvedObjectInfo& info) {
    auto dto = std::make_shared<dto::CResolvedObjectInfoDto>();
    dto->sourceInput = CCommonDataConv::ToDtoString(info.sourceInput);
    dto->displayName = CCommonDataConv::ToDtoString(info.displayName);
    dto->resolveDetails = CCommonDataConv::ToDtoString(info.resolveDetails);
    dto->objectType = ToDtoVolumeBackupObjectType(info.objectType);
    return dto;
}

EVolumeBackupObjectType CVolumeLevelBackupJobDataConv::FromDtoVolumeBackupObjectType(
    const dto::Enum<dto::EVolumeBackupObjectTypeDto>& dto) {
    // The same kVolumeTypeRule drives both directions, so any change to it affects reading and
    // writing alike.
    return AGENTCLIENTLIB_ENUM_FROM_DTO(EVolumeBackupObjectType, kVolumeTypeRule, dto);
}

dto::Enum<dto::EVolumeBackupObjectTypeDto> CVolumeLevelBackupJobDataConv::ToDtoVolumeBackupObjectType(
    const EVolumeBackupObjectType& type) {
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::EVolumeBackupObjectTypeDto, kVolumeTypeRule, type);
}

std::shared_ptr<SAapInfo> CVolumeLevelBackupJobDataConv::FromDtoAapInfo(const dto::Object<dto::CAapInfoDto>& dto) {
    // The AAP info as a whole may be absent, and each of the three database parts below is
    // optional on its own: a null one gives an empty pointer.
    if (!dto) return nullptr;
    auto info = std::make_shared<SAapInfo>();
    info->oracleInfo = FromDtoOracleInfo(dto->oracleInfo);
    info->mySQLInfo = FromDtoMySQLInfo(dto->mySQLInfo);
    info->postgreSQLInfo = FromDtoPostgreSQLInfo(dto->postgreSQLInfo);
    return info;
}

dto::Object<dto::CAapInfoDto> CVolumeLevelBackupJobDataConv::ToDtoAapInfo(const std::shared_ptr<SAapInfo>& info) {
    if (!info) return nullptr;
    auto dto = std::make_shared<dto::CAapInfoDto>();
    dto->oracleInfo = ToDtoOracleInfo(info->oracleInfo);
    dto->mySQLInfo = ToDtoMySQLInfo(info->mySQLInfo);
    dto->postgreSQLInfo = ToDtoPostgreSQLInfo(info->postgreSQLInfo);
    return dto;
}

std::shared_ptr<SOracleInfo> CVolumeLevelBackupJobDataConv::FromDtoOracleInfo(
    const dto::Object<dto::COracleInfoDto>& dto) {
    if (!dto) return nullptr;
    auto info = std::make_shared<SOracleInfo>();
    // Processing type and credentials are read before the Oracle-only members, so bad credentials
    // fail before the truncation config is looked at.
    DatabaseFromDto(*dto, *info);
    // The truncation config is held by value and read through RequireDto, so a null one fails here
    // instead of giving a default.
    info->truncationConfig = FromDtoOracleArchivedLogsTruncationConfig(dto->truncationConfig);
    // Null is refused here, while an absent key reads as the wire default false.
    info->useOracleCredential = CCommonDataConv::FromDtoBoolean(dto->useOracleCredential);
    return info;
}

dto::Object<dto::COracleInfoDto> CVolumeLevelBackupJobDataConv::ToDtoOracleInfo(
    const std::shared_ptr<SOracleInfo>& info) {
    if (!info) return nullptr;
    // DatabaseToDto creates the object and sets the shared members; only Oracle's own members are
    // set here.
    auto dto = DatabaseToDto<dto::COracleInfoDto>(*info);
    dto->truncationConfig = ToDtoOracleArchivedLogsTruncationConfig(info->truncationConfig);
    dto->useOracleCredential = CCommonDataConv::ToDtoBoolean(info->useOracleCredential);
    return dto;
}

std::shared_ptr<SMySQLInfo> CVolumeLevelBackupJobDataConv::FromDtoMySQLInfo(
    const dto::Object<dto::CMySQLInfoDto>& dto) {
    if (!dto) return nullptr;
    auto info = std::make_shared<SMySQLInfo>();
    DatabaseFromDto(*dto, *info);
    info->authType = CMySQLAuthTypeDataConv::FromDto(dto->authType);
    // Required whatever authType is; nothing here looks at the auth type before reading the path.
    info->passwordFilePath = CCommonDataConv::FromDtoStringRequired(dto->passwordFilePath);
    return info;
}

dto::Object<dto::CMySQLInfoDto> CVolumeLevelBackupJobDataConv::ToDtoMySQLInfo(const std::shared_ptr<SMySQLInfo>& info) {
    if (!info) return nullptr;
    auto dto = DatabaseToDto<dto::CMySQLInfoDto>(*info);
    dto->authType = CMySQLAuthTypeDataConv::ToDto(info->authType);
    dto->passwordFilePath = CCommonDataConv::ToDtoString(info->passwordFilePath);
    return dto;
}

std::shared_ptr<SPostgreSQLInfo> CVolumeLevelBackupJobDataConv::FromDtoPostgreSQLInfo(
    const dto::Object<dto::CPostgreSQLInfoDto>& dto) {
    if (!dto) return nullptr;
    auto info = std::make_shared<SPostgreSQLInfo>();
    DatabaseFromDto(*dto, *info);
    // PostgreSQL adds only its auth type to the shared members.
    info->authType = CPostgreSQLAuthTypeDataConv::FromDto(dto->authType);
    return info;
}

dto::Object<dto::CPostgreSQLInfoDto> CVolumeLevelBackupJobDataConv::ToDtoPostgreSQLInfo(
    const std::shared_ptr<SPostgreSQLInfo>& info) {
    if (!info) return nullptr;
    auto dto = DatabaseToDto<dto::CPostgreSQLInfoDto>(*info);
    dto->authType = CPostgreSQLAuthTypeDataConv::ToDto(info->authType);
    return dto;
}

SAapCredentials CVolumeLevelBackupJobDataConv::FromDtoAapCredentials(const dto::Object<dto::CAapCredentialsDto>& dto) {
    const auto& wire = RequireDto(dto);
    SAapCredentials credentials;
    // login and domain are required texts, while password goes through the pointer forms of the
    // string converters in both directions.
    credentials.login = CCommonDataConv::FromDtoStringRequired(wire.login);
    credentials.domain = CCommonDataConv::FromDtoStringRequired(wire.domain);
    credentials.password = CCommonDataConv::FromDtoStringPtr(wire.password);
    return credentials;
}

dto::Object<dto::CAapCredentialsDto> CVolumeLevelBackupJobDataConv::ToDtoAapCredentials(
    const SAapCredentials& credentials) {
    auto dto = std::make_shared<dto::CAapCredentialsDto>();
    dto->login = CCommonDataConv::ToDtoString(credentials.login);
    dto->domain = CCommonDataConv::ToDtoString(credentials.domain);
    dto->password = CCommonDataConv::ToDtoStringPtr(credentials.password);
    return dto;
}

SOracleArchivedLogsTruncationConfig CVolumeLevelBackupJobDataConv::FromDtoOracleArchivedLogsTruncationConfig(
    const dto::Object<dto::COracleArchivedLogsTruncationConfigDto>& dto) {
    const auto& wire = RequireDto(dto);
    SOracleArchivedLogsTruncationConfig config;
    config.truncationMode = CArchivedLogsTruncationModeDataConv::FromDto(wire.truncationMode);
    // Both numbers go through ValueOrZero, unlike the required texts and enums of the other parts.
    config.sizeGB = ValueOrZero(wire.sizeGB);
    config.lifetimeHours = ValueOrZero(wire.lifetimeHours);
    return config;
}

dto::Object<dto::COracleArchivedLogsTruncationConfigDto>
CVolumeLevelBackupJobDataConv::ToDtoOracleArchivedLogsTruncationConfig(
    const SOracleArchivedLogsTruncationConfig& config) {
    auto dto = std::make_shared<dto::COracleArchivedLogsTruncationConfigDto>();
    dto->truncationMode = CArchivedLogsTruncationModeDataConv::ToDto(config.truncationMode);
    // Copied straight across with no converter; both are UInt64 on the wire.
    dto->sizeGB = config.sizeGB;
    dto->lifetimeHours = config.lifetimeHours;
    return dto;
}

}  // namespace agentclientlib::internal
