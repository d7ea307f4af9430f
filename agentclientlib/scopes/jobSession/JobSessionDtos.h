/*
 * Declares the wire shapes of job session answers and of the stop request, with each field wrapped
 * in a nullable DTO type from the common headers. Every struct names all of its fields again to
 * AGENTCLIENTLIB_DTO in declaration order, and the converters read them in that same order. Nested
 * objects (operation info, retries info) are themselves Object-wrapped, so they can arrive null
 * even where the converters require them.
 */
#pragma once

#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"
#include "scopes/backupRepository/BackupRepositoryDtos.h"

namespace agentclientlib::internal::dto {

// Only read from the backup agent's answers, except the stop request.

struct CJobSessionDto {
    Object<CUuidDto> id;
    Object<CUuidDto> jobId;
    Object<CUuidDto> pointId;
    // Unsigned 64-bit, while the times below it are signed Int64.
    UInt64 usn;
    String jobName;
    Enum<EJobSessionStateDto> jobState;
    Int64 creationTimeUtc;
    Int64 startTimeUtc;
    Int64 endTimeUtc;
    Enum<EJobSessionTypeDto> type;
    // Same UUID wrapper as id, read by the same identifier converter.
    Object<CUuidDto> retriedSessionId;
    UInt16 percentCompleted;
    AGENTCLIENTLIB_DTO(CJobSessionDto, id, jobId, pointId, usn, jobName, jobState, creationTimeUtc, startTimeUtc,
                       endTimeUtc, type, retriedSessionId, percentCompleted)
};

struct CJobSessionInQueueInfoDto {
    Object<CUuidDto> id;
    Object<CUuidDto> jobId;
    AGENTCLIENTLIB_DTO(CJobSessionInQueueInfoDto, id, jobId)
};

struct CJobSessionLogMsgDto {
    Enum<EJobSessionLogSeverityDto> severity;
    // Unsigned like the session's usn, while both timestamps are signed.
    UInt64 updateUsn;
    Int64 timestampUtc;
    Int64 lastTimestampUtc;
    Object<CUuidDto> cookie;
    String text;
    AGENTCLIENTLIB_DTO(CJobSessionLogMsgDto, severity, updateUsn, timestampUtc, lastTimestampUtc, cookie, text)
};

struct CJobSessionOperationInfoDto {
    Object<CUuidDto> repoId;
    String repoName;
    Enum<EBackupRepositoryTypeDto> repoType;
    // Read and written by the backup repository scope's size converter, not by this scope.
    Object<CBackupRepositorySizeDto> repoSizeInfo;
    Enum<EObjectStorageOperationModeDto> objectStorageOperationMode;
    AGENTCLIENTLIB_DTO(CJobSessionOperationInfoDto, repoId, repoName, repoType, repoSizeInfo,
                       objectStorageOperationMode)
};

struct CJobSessionRetriesInfoDto {
    Boolean isLastAttempt;
    UInt64 totalAttempts;
    UInt64 currentAttempt;
    AGENTCLIENTLIB_DTO(CJobSessionRetriesInfoDto, isLastAttempt, totalAttempts, currentAttempt)
};

struct CJobSessionDetailsDto {
    Object<CUuidDto> oibId;
    Enum<EOibAlgorithmDto> algorithm;
    // Nullable on the wire, yet the details converter fails when it is null, and the same holds
    // for retriesInfo.
    Object<CJobSessionOperationInfoDto> operationInfo;
    Object<CJobSessionRetriesInfoDto> retriesInfo;
    AGENTCLIENTLIB_DTO(CJobSessionDetailsDto, oibId, algorithm, operationInfo, retriesInfo)
};

struct CJobSessionMountDetailsDto {
    String mountPoint;
    Object<CUuidDto> oibId;
    // Also required by the mount details converter, even though the type allows null.
    Object<CJobSessionOperationInfoDto> operationInfo;
    AGENTCLIENTLIB_DTO(CJobSessionMountDetailsDto, mountPoint, oibId, operationInfo)
};

struct CJobSessionProgressDetailsDto {
    Int32 sourceProcessingLoad;
    Int32 sourceReadLoad;
    Int32 networkLoad;
    Int32 targetLoad;
    Boolean networkThrottlingEnabled;
    Boolean repositoryThrottlingEnabled;
    // readSizeBytes is unsigned, while the other three byte counters are signed.
    UInt64 readSizeBytes;
    Int64 processedSizeBytes;
    Int64 transferredSizeBytes;
    Int64 processingRateByteInSec;
    AGENTCLIENTLIB_DTO(CJobSessionProgressDetailsDto, sourceProcessingLoad, sourceReadLoad, networkLoad, targetLoad,
                       networkThrottlingEnabled, repositoryThrottlingEnabled, readSizeBytes, processedSizeBytes,
                       transferredSizeBytes, processingRateByteInSec)
};

// The body of POST "/job-session/{id}/stop".
struct CJobSessionStopDto {
    // Unlike the answer structs, this one is built locally, so its fields start with values rather
    // than empty.
    Boolean force = false;
    String reason = std::string();
    AGENTCLIENTLIB_DTO(CJobSessionStopDto, force, reason)
};

}  // namespace agentclientlib::internal::dto
