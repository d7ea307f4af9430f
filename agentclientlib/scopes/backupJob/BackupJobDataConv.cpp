/*
 * Converts backup job records and their parts between wire objects and library structs, and the
 * list-sort enum to and from its query text. The common-data reader fills the short info into the
 * caller's struct, then each part through its own overload in member order, so the first bad part
 * decides the error. Null handling differs by part: some overloads map null to null, some reject a
 * null wire object through RequireDto, immutability falls back to defaults, and two ToDto
 * overloads throw through ThrowNullPointer on a null record.
 */
#include "scopes/backupJob/BackupJobDataConv.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "internal/EnumDataConv.h"
#include "internal/RestServerError.h"
#include "scopes/backupJob/JobConvHelpers.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

namespace {

struct SSortText {
    EFindAllSort sort;
    const char* text;
};

// One table serves both directions, with one text for each sort value.
constexpr SSortText kSortTexts[] = {
    {EFindAllSort::No, "no"}, {EFindAllSort::Time, "time"}, {EFindAllSort::Name, "name"}};

// The same rule drives both start-priority enum macros, so reading and writing share their checks
// and texts.
constexpr SEnumConvRule kStartPriorityRule{&dto::EnumInfoOf<dto::EJobStartPriorityModeDto>,
                                           false,
                                           "DTO shouldn't be null.",
                                           0,
                                           "Backup job start priority",
                                           "backup job start priority",
                                           true,
                                           "inner",
                                           false};

// The answer of a validation says "Server error" where its error object gives no text.
constexpr int kValidationErrorStatus = 500;

}  // namespace

// Linear search of the table. An unknown value such as 7 is thrown and caught at once, so the
// macro gets an exception carrying "Unsupported sorting type: [7]." to wrap with the conversion
// text.
std::string CBackupJobDataConv::ToString(EFindAllSort sort) {
    for (const auto& entry : kSortTexts)
        if (entry.sort == sort) return entry.text;
    const std::string value = std::to_string(static_cast<std::int32_t>(sort));
    try {
        throw std::runtime_error("Unsupported sorting type: [" + value + "].");
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e,
                                          "Failed to convert sorting type [" + value + "] from inner type to string.");
    }
}

// Matching is exact and case-sensitive, so "Time" is rejected.
EFindAllSort CBackupJobDataConv::FromString(const std::string& text) {
    for (const auto& entry : kSortTexts)
        if (text == entry.text) return entry.sort;
    try {
        throw std::runtime_error("Unsupported sorting type: [" + text + "].");
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e,
                                          "Failed to convert sorting type [" + text + "] from string to inner type.");
    }
}

std::shared_ptr<EJobStartPriorityMode> CBackupJobDataConv::FromDtoStartPriorityModePtr(
    const dto::Enum<dto::EJobStartPriorityModeDto>& dto) {
    // An absent wire value gives a null pointer, not a default mode.
    if (!dto) return nullptr;
    return std::make_shared<EJobStartPriorityMode>(
        AGENTCLIENTLIB_ENUM_FROM_DTO(EJobStartPriorityMode, kStartPriorityRule, dto));
}

dto::Enum<dto::EJobStartPriorityModeDto> CBackupJobDataConv::ToDtoStartPriorityModePtr(
    const std::shared_ptr<EJobStartPriorityMode>& priority) {
    // A null pointer gives an empty optional, so an unset priority stays unset on the wire.
    if (!priority) return std::nullopt;
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::EJobStartPriorityModeDto, kStartPriorityRule, *priority);
}

// Unlike the pointer overload below, this rejects a null wire object through RequireDto; a missing
// creation time reads as 0.
void CBackupJobDataConv::FromDto(const dto::Object<dto::CBackupJobShortInfoDto>& dto, SBackupJobShortInfo& out) {
    const auto& info = RequireDto(dto);
    out.id = CCommonDataConv::FromDto(info.id);
    out.name = CCommonDataConv::FromDtoString(info.name);
    out.repoId = CCommonDataConv::FromDto(info.repoId);
    out.mode = CBackupJobModeDataConv::FromDto(info.mode);
    out.displayMode = CCommonDataConv::FromDtoString(info.displayMode);
    out.creationTimeUtc = ValueOrZero(info.creationTimeUtc);
}

std::shared_ptr<SBackupJobShortInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CBackupJobShortInfoDto>& dto) {
    if (!dto) return nullptr;
    auto info = std::make_shared<SBackupJobShortInfo>();
    FromDto(dto, *info);
    return info;
}

dto::Object<dto::CBackupJobShortInfoDto> CBackupJobDataConv::ToDto(const std::shared_ptr<SBackupJobShortInfo>& info) {
    // A null record throws rather than giving a null wire object.
    if (!info) ThrowNullPointer("SBackupJobShortInfo");
    auto dto = std::make_shared<dto::CBackupJobShortInfoDto>();
    dto->id = CCommonDataConv::ToDto(info->id);
    dto->name = CCommonDataConv::ToDtoString(info->name);
    dto->repoId = CCommonDataConv::ToDto(info->repoId);
    dto->mode = CBackupJobModeDataConv::ToDto(info->mode);
    dto->displayMode = CCommonDataConv::ToDtoString(info->displayMode);
    dto->creationTimeUtc = info->creationTimeUtc;
    return dto;
}

// The three flags stay nullable through PtrFromOpt, and the priority through its own helper.
std::shared_ptr<SBackupJobStartOptions> CBackupJobDataConv::FromDto(
    const dto::Object<dto::CBackupJobStartOptionsDto>& dto) {
    if (!dto) return nullptr;
    auto options = std::make_shared<SBackupJobStartOptions>();
    options->retriesEnabled = PtrFromOpt(dto->retriesEnabled);
    options->priority = FromDtoStartPriorityModePtr(dto->priority);
    options->forceActiveFull = PtrFromOpt(dto->forceActiveFull);
    options->snapshotRequired = PtrFromOpt(dto->snapshotRequired);
    return options;
}

// Takes a reference, so it always builds a wire object.
dto::Object<dto::CBackupJobStartOptionsDto> CBackupJobDataConv::ToDto(const SBackupJobStartOptions& options) {
    auto dto = std::make_shared<dto::CBackupJobStartOptionsDto>();
    dto->retriesEnabled = OptFromPtr(options.retriesEnabled);
    dto->priority = ToDtoStartPriorityModePtr(options.priority);
    dto->forceActiveFull = OptFromPtr(options.forceActiveFull);
    dto->snapshotRequired = OptFromPtr(options.snapshotRequired);
    return dto;
}

std::shared_ptr<SBackupJobStartResult> CBackupJobDataConv::FromDto(const dto::Object<dto::CJobStartResultDto>& dto) {
    // A start result must be present; only its session identifier may be null.
    const auto& answer = RequireDto(dto);
    auto result = std::make_shared<SBackupJobStartResult>();
    result->sessionId = CCommonDataConv::FromDtoPtr(answer.sessionId);
    result->result = CStartJobResultDataConv::FromDto(answer.result);
    return result;
}

dto::Object<dto::CJobStartResultDto> CBackupJobDataConv::ToDto(const SBackupJobStartResult& result) {
    auto dto = std::make_shared<dto::CJobStartResultDto>();
    dto->sessionId = CCommonDataConv::ToDtoPtr(result.sessionId);
    dto->result = CStartJobResultDataConv::ToDto(result.result);
    return dto;
}

std::shared_ptr<SBackupJobValidationResult> CBackupJobDataConv::FromDto(
    const dto::Object<dto::CBackupJobValidationResultDto>& dto) {
    if (!dto) return nullptr;
    auto result = std::make_shared<SBackupJobValidationResult>();
    result->info = CCommonDataConv::FromDtoStringPtr(dto->info);
    result->warn = CCommonDataConv::FromDtoStringPtr(dto->warn);
    // The nested error object becomes a REST server error with status 500.
    result->error = MakeRestServerErrorPtr(dto->error, kValidationErrorStatus);
    return result;
}

dto::Object<dto::CBackupJobValidationResultDto> CBackupJobDataConv::ToDto(
    const std::shared_ptr<SBackupJobValidationResult>& result) {
    if (!result) return nullptr;
    auto dto = std::make_shared<dto::CBackupJobValidationResultDto>();
    dto->info = CCommonDataConv::ToDtoStringPtr(result->info);
    dto->warn = CCommonDataConv::ToDtoStringPtr(result->warn);
    // A record without an error sends a null error object.
    dto->error = result->error ? RestServerErrorToDto(*result->error) : nullptr;
    return dto;
}

// Null maps to null in both directions, and the password and hint stay nullable strings.
std::shared_ptr<SEncryptionSettings> CBackupJobDataConv::FromDto(const dto::Object<dto::CEncryptionSettingsDto>& dto) {
    if (!dto) return nullptr;
    auto encryption = std::make_shared<SEncryptionSettings>();
    encryption->password = CCommonDataConv::FromDtoStringPtr(dto->password);
    encryption->passwordHint = CCommonDataConv::FromDtoStringPtr(dto->passwordHint);
    return encryption;
}

dto::Object<dto::CEncryptionSettingsDto> CBackupJobDataConv::ToDto(
    const std::shared_ptr<SEncryptionSettings>& encryption) {
    if (!encryption) return nullptr;
    auto dto = std::make_shared<dto::CEncryptionSettingsDto>();
    dto->password = CCommonDataConv::ToDtoStringPtr(encryption->password);
    dto->passwordHint = CCommonDataConv::ToDtoStringPtr(encryption->passwordHint);
    return dto;
}

// The indexing object is required; its folder list is converted element by element.
SIndexingInfo CBackupJobDataConv::FromDto(const dto::Object<dto::CIndexingInfoDto>& dto) {
    const auto& wire = RequireDto(dto);
    SIndexingInfo indexing;
    indexing.type = CIndexingTypeDataConv::FromDto(wire.type);
    indexing.folders = FromDtoList(wire.folders, &CCommonDataConv::FromDtoString);
    return indexing;
}

dto::Object<dto::CIndexingInfoDto> CBackupJobDataConv::ToDto(const SIndexingInfo& indexing) {
    auto dto = std::make_shared<dto::CIndexingInfoDto>();
    dto->type = CIndexingTypeDataConv::ToDto(indexing.type);
    dto->folders = ToDtoStringVector(indexing.folders, &CCommonDataConv::ToDtoString);
    return dto;
}

// The scripts object is required. The four script texts are plain strings, while the failure flag
// and timeout stay nullable.
SBackupJobScriptsInfo CBackupJobDataConv::FromDto(const dto::Object<dto::CBackupJobScriptsInfoDto>& dto) {
    const auto& wire = RequireDto(dto);
    SBackupJobScriptsInfo scripts;
    scripts.preJobScript = CCommonDataConv::FromDtoString(wire.preJobScript);
    scripts.postJobScript = CCommonDataConv::FromDtoString(wire.postJobScript);
    scripts.preFreezeScript = CCommonDataConv::FromDtoString(wire.preFreezeScript);
    scripts.postThawScript = CCommonDataConv::FromDtoString(wire.postThawScript);
    scripts.ignoreSnapshotScriptsFailures = PtrFromOpt(wire.ignoreSnapshotScriptsFailures);
    scripts.executionTimeoutSecs = PtrFromOpt(wire.executionTimeoutSecs);
    return scripts;
}

dto::Object<dto::CBackupJobScriptsInfoDto> CBackupJobDataConv::ToDto(const SBackupJobScriptsInfo& scripts) {
    auto dto = std::make_shared<dto::CBackupJobScriptsInfoDto>();
    dto->preJobScript = CCommonDataConv::ToDtoString(scripts.preJobScript);
    dto->postJobScript = CCommonDataConv::ToDtoString(scripts.postJobScript);
    dto->preFreezeScript = CCommonDataConv::ToDtoString(scripts.preFreezeScript);
    dto->postThawScript = CCommonDataConv::ToDtoString(scripts.postThawScript);
    dto->ignoreSnapshotScriptsFailures = OptFromPtr(scripts.ignoreSnapshotScriptsFailures);
    dto->executionTimeoutSecs = OptFromPtr(scripts.executionTimeoutSecs);
    return dto;
}

// The retries object is required.
SRetriesInfo CBackupJobDataConv::FromDto(const dto::Object<dto::CRetriesInfoDto>& dto) {
    const auto& wire = RequireDto(dto);
    SRetriesInfo retries;
    // A null flag reads as false, though a new record holds true: the backup agent's
    // null means "no retries".
    retries.retriesAllowed = CCommonDataConv::GetBool(wire.retiesAllowed);
    // Missing counts read as 0.
    retries.attemptsNum = ValueOrZero(wire.attemptsNum);
    retries.timeoutMins = ValueOrZero(wire.timeoutMins);
    return retries;
}

// All three members are always written.
dto::Object<dto::CRetriesInfoDto> CBackupJobDataConv::ToDto(const SRetriesInfo& retries) {
    auto dto = std::make_shared<dto::CRetriesInfoDto>();
    dto->retiesAllowed = CCommonDataConv::ToDtoBoolean(retries.retriesAllowed);
    dto->attemptsNum = retries.attemptsNum;
    dto->timeoutMins = retries.timeoutMins;
    return dto;
}

// Unlike the parts above, a null wire object gives a default immutability rather than null or an
// error.
SObjectStorageImmutability CBackupJobDataConv::FromDto(const dto::Object<dto::CObjectStorageImmutability>& dto) {
    SObjectStorageImmutability immutability;
    if (!dto) return immutability;
    immutability.isEnabled = CCommonDataConv::GetBool(dto->isEnabled);
    immutability.intervalDays = ValueOrZero(dto->intervalDays);
    return immutability;
}

dto::Object<dto::CObjectStorageImmutability> CBackupJobDataConv::ToDto(const SObjectStorageImmutability& immutability) {
    auto dto = std::make_shared<dto::CObjectStorageImmutability>();
    dto->isEnabled = CCommonDataConv::ToDtoBoolean(immutability.isEnabled);
    dto->intervalDays = immutability.intervalDays;
    return dto;
}

// Missing flags read as false.
std::shared_ptr<SBackupJobValidationParameters> CBackupJobDataConv::FromDto(
    const dto::Object<dto::CBackupJobValidationParametersDto>& dto) {
    if (!dto) return nullptr;
    auto parameters = std::make_shared<SBackupJobValidationParameters>();
    parameters->ignoreTargetCheck = CCommonDataConv::GetBool(dto->ignoreTargetCheck);
    parameters->allowObjectStorageOwnerMismatch = CCommonDataConv::GetBool(dto->allowObjectStorageOwnerMismatch);
    return parameters;
}

dto::Object<dto::CBackupJobValidationParametersDto> CBackupJobDataConv::ToDto(
    const std::shared_ptr<SBackupJobValidationParameters>& parameters) {
    if (!parameters) return nullptr;
    auto dto = std::make_shared<dto::CBackupJobValidationParametersDto>();
    dto->ignoreTargetCheck = CCommonDataConv::ToDtoBoolean(parameters->ignoreTargetCheck);
    dto->allowObjectStorageOwnerMismatch = CCommonDataConv::ToDtoBoolean(parameters->allowObjectStorageOwnerMismatch);
    return dto;
}

// Fills the caller's struct in place, with the short info going straight into out.shortInfo.
void CBackupJobDataConv::FromDto(const dto::Object<dto::CBackupJobCommonDataDto>& dto, SBackupJobCommonData& out) {
    const auto& wire = RequireDto(dto);
    FromDto(wire.shortInfo, out.shortInfo);
    out.compressionLevel = CJobCompressionLevelDataConv::FromDto(wire.compressionLevel);
    out.blockSize = CKbBlockSizeDataConv::FromDto(wire.blockSize);
    out.snapshotMode = CSnapshotModeDataConv::FromDto(wire.snapshotMode);
    out.encryption = FromDto(wire.encryption);
    out.indexing = FromDto(wire.indexing);
    out.scripts = FromDto(wire.scripts);
    // Retention, schedule, GFS and health check go through GetValueOrThrow, unlike the parts
    // above, which are assigned as converted.
    out.retention = GetValueOrThrow(FromDto(wire.retention));
    out.schedule = GetValueOrThrow(FromDto(wire.schedule));
    out.gfsConfig = GetValueOrThrow(FromDto(wire.gfsConfig));
    out.healthCheck = GetValueOrThrow(FromDto(wire.healthCheck));
    out.retries = FromDto(wire.retries);
    out.validationParameters = FromDto(wire.validationParameters);
    out.objectStorageImmutability = FromDto(wire.objectStorageImmutability);
    // Kept, so that a job read, validated and written back still names its repository.
    out.repositoryData = CBackupRepositoryDataConv::FromDto(wire.repositoryData);
}

dto::Object<dto::CBackupJobCommonDataDto> CBackupJobDataConv::ToDto(const std::shared_ptr<SBackupJobCommonData>& data) {
    if (!data) ThrowNullPointer("SBackupJobCommonData");
    auto dto = std::make_shared<dto::CBackupJobCommonDataDto>();
    // The aliasing shared_ptr shares ownership of data while pointing at its shortInfo member, so
    // the short-info overload is reused without copying and its null check cannot fire.
    dto->shortInfo = ToDto(std::shared_ptr<SBackupJobShortInfo>(data, &data->shortInfo));
    dto->compressionLevel = CJobCompressionLevelDataConv::ToDto(data->compressionLevel);
    dto->blockSize = CKbBlockSizeDataConv::ToDto(data->blockSize);
    dto->snapshotMode = CSnapshotModeDataConv::ToDto(data->snapshotMode);
    dto->encryption = ToDto(data->encryption);
    dto->indexing = ToDto(data->indexing);
    dto->scripts = ToDto(data->scripts);
    dto->retention = ToDto(data->retention);
    dto->schedule = ToDto(data->schedule);
    dto->gfsConfig = ToDto(data->gfsConfig);
    dto->healthCheck = ToDto(data->healthCheck);
    dto->retries = ToDto(data->retries);
    dto->validationParameters = ToDto(data->validationParameters);
    dto->objectStorageImmutability = ToDto(data->objectStorageImmutability);
    // The repository data is written back as it was read.
    dto->repositoryData = CBackupRepositoryDataConv::ToDto(data->repositoryData);
    return dto;
}

}  // namespace agentclientlib::internal
