#pragma once

// The JSON bodies of mounting, of a mount (entries, file information, failed mount points,
// restore requests), of restore tasks and of file readers.

#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"

namespace agentclientlib::internal::dto {

// The body of POST "/file-restore/mount".
struct CFlrMountOibRequestDto {
    Object<CUuidDto> id;
    String mountDir;
    AGENTCLIENTLIB_DTO(CFlrMountOibRequestDto, id, mountDir)
};

struct CFlrXAttrInfoDto {
    String name;
    Vector<UInt8> value;  // one number 0-255 per byte
    AGENTCLIENTLIB_DTO(CFlrXAttrInfoDto, name, value)
};

struct CFlrFileInfoDto {
    Enum<EFlrFileTypeDto> fileType = EFlrFileTypeDto::Other;
    String originalPath;
    UInt64 size;
    Int64 creationTimeUtc;
    Int64 modificationTimeUtc;
    Int64 accessTimeUtc;
    String linkTargetPath;
    String owner;
    String group;
    UInt32 permissions;
    Vector<Object<CFlrXAttrInfoDto>> xattrs;
    AGENTCLIENTLIB_DTO(CFlrFileInfoDto, fileType, originalPath, size, creationTimeUtc, modificationTimeUtc,
                       accessTimeUtc, linkTargetPath, owner, group, permissions, xattrs)
};

struct CFlrDirInfoDto {
    Enum<EFlrFileTypeDto> fileType = EFlrFileTypeDto::Other;
    String originalPath;
    UInt64 size;
    Int64 creationTimeUtc;
    Int64 modificationTimeUtc;
    Int64 accessTimeUtc;
    String owner;
    AGENTCLIENTLIB_DTO(CFlrDirInfoDto, fileType, originalPath, size, creationTimeUtc, modificationTimeUtc,
                       accessTimeUtc, owner)
};

struct CFlrFailedMountpointDto {
    String mountDir;
    String reason;
    AGENTCLIENTLIB_DTO(CFlrFailedMountpointDto, mountDir, reason)
};

// The question for the backup agent's default restore request.
struct CFlrRestoreTaskDefaultRequestDto {
    Vector<String> pathsInsidePoint;
    String dirPathOnTargetHost;
    Boolean overwriteExisting;
    AGENTCLIENTLIB_DTO(CFlrRestoreTaskDefaultRequestDto, pathsInsidePoint, dirPathOnTargetHost, overwriteExisting)
};

// A complete restore request: the default-request answer and the create-task body.
struct CFlrRestoreTaskRequestDto {
    Vector<String> sourcePaths;
    String targetDir;
    Boolean overwriteExisting;
    Boolean skipExisting;
    String postfixForExisting;
    AGENTCLIENTLIB_DTO(CFlrRestoreTaskRequestDto, sourcePaths, targetDir, overwriteExisting, skipExisting,
                       postfixForExisting)
};

// The body of a restore task's stats request ("waitMs" first).
struct CFlrRestoreTaskStatsRequestDto {
    UInt32 waitMs;
    UInt64 usn;
    AGENTCLIENTLIB_DTO(CFlrRestoreTaskStatsRequestDto, waitMs, usn)
};

struct CFlrRestoreTaskStatsDto {
    Boolean isRunning;
    Int32 percents;
    UInt64 overallSize;
    UInt64 processedSize;
    UInt64 usn;
    AGENTCLIENTLIB_DTO(CFlrRestoreTaskStatsDto, isRunning, percents, overallSize, processedSize, usn)
};

struct CFlrRestoreTaskErrorDto {
    String pathInsidePoint;
    String pathOnTargetHost;
    String failureReason;
    AGENTCLIENTLIB_DTO(CFlrRestoreTaskErrorDto, pathInsidePoint, pathOnTargetHost, failureReason)
};

// The body of a file reader's read request.
struct CFlrFileReaderReadRequestDto {
    UInt64 offset;
    UInt64 size;
    AGENTCLIENTLIB_DTO(CFlrFileReaderReadRequestDto, offset, size)
};

}  // namespace agentclientlib::internal::dto
