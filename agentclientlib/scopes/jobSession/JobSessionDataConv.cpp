/*
 * Translates job session wire objects into the library's records and back, with one overload per
 * record kind. Records that stand alone travel as shared pointers and let a null pass through.
 * Records embedded by value (operation and retries info) and queue entries go through
 * RequireObject, so the converters that contain them inherit its failure. Members are unwrapped in
 * the DTO's field order, and the first failing one aborts the whole conversion with no partial
 * record returned. The ToDto side mirrors this, and a separate builder makes the stop request
 * body.
 */
#include "scopes/jobSession/JobSessionDataConv.h"

#include <stdexcept>

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

namespace {

// A record held by value inside another (or a queue entry) cannot be left out.
template <class T>
const T& RequireObject(const dto::Object<T>& dto) {
    // The returned reference points into the object the caller's dto still owns, so it stays valid
    // for the rest of the converter that called it.
    if (!dto) throw std::runtime_error("DTO shouldn't be null");
    return *dto;
}

}  // namespace

// Worked case: if both usn and jobName are null, the caller sees the usn error, because fields are
// read top to bottom. Reordering these lines changes which error surfaces.
std::shared_ptr<SJobSessionData> CJobSessionDataConv::FromDto(const dto::Object<dto::CJobSessionDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SJobSessionData>();
    // Identifiers go through CCommonDataConv::FromDto, not GetRequiredValue. That helper alone
    // decides how a null id, jobId, pointId or retriedSessionId is treated.
    data->id = CCommonDataConv::FromDto(dto->id);
    data->jobId = CCommonDataConv::FromDto(dto->jobId);
    data->pointId = CCommonDataConv::FromDto(dto->pointId);
    data->usn = GetRequiredValue(dto->usn);
    data->jobName = CCommonDataConv::FromDtoStringRequired(dto->jobName);
    data->jobState = CJobSessionStateDataConv::FromDto(dto->jobState);
    data->creationTimeUtc = GetRequiredValue(dto->creationTimeUtc);
    data->startTimeUtc = GetRequiredValue(dto->startTimeUtc);
    data->endTimeUtc = GetRequiredValue(dto->endTimeUtc);
    data->type = CJobSessionTypeDataConv::FromDto(dto->type);
    data->retriedSessionId = CCommonDataConv::FromDto(dto->retriedSessionId);
    data->percentCompleted = GetRequiredValue(dto->percentCompleted);
    return data;
}

// Same pattern as the session record: a null object gives an empty pointer, and the first required
// member that is missing throws.
std::shared_ptr<SJobSessionLogMsgData> CJobSessionDataConv::FromDto(const dto::Object<dto::CJobSessionLogMsgDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SJobSessionLogMsgData>();
    data->severity = CJobSessionLogSeverityDataConv::FromDto(dto->severity);
    data->updateUsn = GetRequiredValue(dto->updateUsn);
    data->timestampUtc = GetRequiredValue(dto->timestampUtc);
    data->lastTimestampUtc = GetRequiredValue(dto->lastTimestampUtc);
    data->cookie = CCommonDataConv::FromDto(dto->cookie);
    data->text = CCommonDataConv::FromDtoStringRequired(dto->text);
    return data;
}

std::shared_ptr<SJobSessionProgressDetailsData> CJobSessionDataConv::FromDto(
    const dto::Object<dto::CJobSessionProgressDetailsDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SJobSessionProgressDetailsData>();
    data->sourceProcessingLoad = GetRequiredValue(dto->sourceProcessingLoad);
    data->sourceReadLoad = GetRequiredValue(dto->sourceReadLoad);
    data->networkLoad = GetRequiredValue(dto->networkLoad);
    data->targetLoad = GetRequiredValue(dto->targetLoad);
    // The throttling flags go through CCommonDataConv::GetBool, while retries info uses
    // FromDtoBoolean. These are different helpers, so a new flag should use the call of the
    // converter it sits in.
    data->networkThrottlingEnabled = CCommonDataConv::GetBool(dto->networkThrottlingEnabled);
    data->repositoryThrottlingEnabled = CCommonDataConv::GetBool(dto->repositoryThrottlingEnabled);
    data->readSizeBytes = GetRequiredValue(dto->readSizeBytes);
    data->processedSizeBytes = GetRequiredValue(dto->processedSizeBytes);
    data->transferredSizeBytes = GetRequiredValue(dto->transferredSizeBytes);
    data->processingRateByteInSec = GetRequiredValue(dto->processingRateByteInSec);
    return data;
}

std::shared_ptr<SJobSessionMountDetailsData> CJobSessionDataConv::FromDto(
    const dto::Object<dto::CJobSessionMountDetailsDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SJobSessionMountDetailsData>();
    data->mountPoint = CCommonDataConv::FromDtoStringRequired(dto->mountPoint);
    data->oibId = CCommonDataConv::FromDto(dto->oibId);
    // This resolves to the value-returning overload. A mount details object whose operationInfo is
    // null therefore throws "DTO shouldn't be null" instead of yielding a record.
    data->operationInfo = FromDto(dto->operationInfo);
    return data;
}

std::shared_ptr<SJobSessionDetailsData> CJobSessionDataConv::FromDto(
    const dto::Object<dto::CJobSessionDetailsDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SJobSessionDetailsData>();
    data->oibId = CCommonDataConv::FromDto(dto->oibId);
    data->algorithm = COibAlgorithmDataConv::FromDto(dto->algorithm);
    // Both nested members go through RequireObject: a null operationInfo or retriesInfo fails the
    // whole details conversion, and operationInfo is checked first.
    data->operationInfo = FromDto(dto->operationInfo);
    data->retriesInfo = FromDto(dto->retriesInfo);
    return data;
}

// Returns by value because the enclosing record embeds it. No null is tolerated here.
SJobSessionOperationInfoData CJobSessionDataConv::FromDto(const dto::Object<dto::CJobSessionOperationInfoDto>& dto) {
    const auto& info = RequireObject(dto);
    SJobSessionOperationInfoData data;
    data.repoId = CCommonDataConv::FromDto(info.repoId);
    data.repoName = CCommonDataConv::FromDtoStringRequired(info.repoName);
    data.repoType = CRepositoryTypeDataConv::FromDto(info.repoType);
    // The size is read by the backup repository converter, so changes to that converter show up
    // here too.
    data.repoSizeInfo = CBackupRepositoryDataConv::FromDtoSize(info.repoSizeInfo);
    data.objectStorageOperationMode = CObjectStorageOperationModeDataConv::FromDto(info.objectStorageOperationMode);
    return data;
}

SJobSessionRetriesInfoData CJobSessionDataConv::FromDto(const dto::Object<dto::CJobSessionRetriesInfoDto>& dto) {
    const auto& info = RequireObject(dto);
    SJobSessionRetriesInfoData data;
    data.isLastAttempt = CCommonDataConv::FromDtoBoolean(info.isLastAttempt);
    data.totalAttempts = GetRequiredValue(info.totalAttempts);
    data.currentAttempt = GetRequiredValue(info.currentAttempt);
    return data;
}

// Used for each element when the queue is read, so one null entry fails the whole list.
SJobSessionInQueueInfoData CJobSessionDataConv::FromDto(const dto::Object<dto::CJobSessionInQueueInfoDto>& dto) {
    const auto& entry = RequireObject(dto);
    SJobSessionInQueueInfoData data;
    data.id = CCommonDataConv::FromDto(entry.id);
    data.jobId = CCommonDataConv::FromDto(entry.jobId);
    return data;
}

// Plain numbers are copied straight into the wrappers. Identifiers, text and enums go through
// their converters, and any failure there propagates out of this call.
dto::Object<dto::CJobSessionDto> CJobSessionDataConv::ToDto(const std::shared_ptr<SJobSessionData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CJobSessionDto>();
    dto->id = CCommonDataConv::ToDto(data->id);
    dto->jobId = CCommonDataConv::ToDto(data->jobId);
    dto->pointId = CCommonDataConv::ToDto(data->pointId);
    dto->usn = data->usn;
    dto->jobName = CCommonDataConv::ToDtoString(data->jobName);
    dto->jobState = CJobSessionStateDataConv::ToDto(data->jobState);
    dto->creationTimeUtc = data->creationTimeUtc;
    dto->startTimeUtc = data->startTimeUtc;
    dto->endTimeUtc = data->endTimeUtc;
    dto->type = CJobSessionTypeDataConv::ToDto(data->type);
    dto->retriedSessionId = CCommonDataConv::ToDto(data->retriedSessionId);
    dto->percentCompleted = data->percentCompleted;
    return dto;
}

dto::Object<dto::CJobSessionLogMsgDto> CJobSessionDataConv::ToDto(const std::shared_ptr<SJobSessionLogMsgData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CJobSessionLogMsgDto>();
    dto->severity = CJobSessionLogSeverityDataConv::ToDto(data->severity);
    dto->updateUsn = data->updateUsn;
    dto->timestampUtc = data->timestampUtc;
    dto->lastTimestampUtc = data->lastTimestampUtc;
    dto->cookie = CCommonDataConv::ToDto(data->cookie);
    dto->text = CCommonDataConv::ToDtoString(data->text);
    return dto;
}

dto::Object<dto::CJobSessionProgressDetailsDto> CJobSessionDataConv::ToDto(
    const std::shared_ptr<SJobSessionProgressDetailsData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CJobSessionProgressDetailsDto>();
    dto->sourceProcessingLoad = data->sourceProcessingLoad;
    dto->sourceReadLoad = data->sourceReadLoad;
    dto->networkLoad = data->networkLoad;
    dto->targetLoad = data->targetLoad;
    dto->networkThrottlingEnabled = CCommonDataConv::ToDtoBoolean(data->networkThrottlingEnabled);
    dto->repositoryThrottlingEnabled = CCommonDataConv::ToDtoBoolean(data->repositoryThrottlingEnabled);
    dto->readSizeBytes = data->readSizeBytes;
    dto->processedSizeBytes = data->processedSizeBytes;
    dto->transferredSizeBytes = data->transferredSizeBytes;
    dto->processingRateByteInSec = data->processingRateByteInSec;
    return dto;
}

dto::Object<dto::CJobSessionMountDetailsDto> CJobSessionDataConv::ToDto(
    const std::shared_ptr<SJobSessionMountDetailsData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CJobSessionMountDetailsDto>();
    dto->mountPoint = CCommonDataConv::ToDtoString(data->mountPoint);
    dto->oibId = CCommonDataConv::ToDto(data->oibId);
    // operationInfo is a value in the record, so the object built here always has a non-null
    // operationInfo.
    dto->operationInfo = ToDto(data->operationInfo);
    return dto;
}

dto::Object<dto::CJobSessionDetailsDto> CJobSessionDataConv::ToDto(
    const std::shared_ptr<SJobSessionDetailsData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CJobSessionDetailsDto>();
    dto->oibId = CCommonDataConv::ToDto(data->oibId);
    dto->algorithm = COibAlgorithmDataConv::ToDto(data->algorithm);
    dto->operationInfo = ToDto(data->operationInfo);
    // Like operationInfo, retriesInfo is held by value, so this nested object is always present in
    // the result.
    dto->retriesInfo = ToDto(data->retriesInfo);
    return dto;
}

// Takes a value and always returns a fresh object, so this direction has no null case.
dto::Object<dto::CJobSessionOperationInfoDto> CJobSessionDataConv::ToDto(const SJobSessionOperationInfoData& data) {
    auto dto = std::make_shared<dto::CJobSessionOperationInfoDto>();
    dto->repoId = CCommonDataConv::ToDto(data.repoId);
    dto->repoName = CCommonDataConv::ToDtoString(data.repoName);
    dto->repoType = CRepositoryTypeDataConv::ToDto(data.repoType);
    dto->repoSizeInfo = CBackupRepositoryDataConv::ToDtoSize(data.repoSizeInfo);
    dto->objectStorageOperationMode = CObjectStorageOperationModeDataConv::ToDto(data.objectStorageOperationMode);
    return dto;
}

dto::Object<dto::CJobSessionRetriesInfoDto> CJobSessionDataConv::ToDto(const SJobSessionRetriesInfoData& data) {
    auto dto = std::make_shared<dto::CJobSessionRetriesInfoDto>();
    dto->isLastAttempt = CCommonDataConv::ToDtoBoolean(data.isLastAttempt);
    dto->totalAttempts = data.totalAttempts;
    dto->currentAttempt = data.currentAttempt;
    return dto;
}

// Both fields are always assigned, even for an empty reason, replacing the struct's defaults.
dto::Object<dto::CJobSessionStopDto> CJobSessionDataConv::ToStopDto(bool force, const std::string& reason) {
    auto dto = std::make_shared<dto::CJobSessionStopDto>();
    dto->force = CCommonDataConv::ToDtoBoolean(force);
    dto->reason = CCommonDataConv::ToDtoString(reason);
    return dto;
}

}  // namespace agentclientlib::internal
