/*
 * Converts between file-level restore records and their JSON data objects, with one FromDto or
 * ToDto overload per type. Directory entries and full file information share six fields, which two
 * templates copy in one place so both directions stay aligned. FromDto returns a default record
 * for a null object and reads missing numbers as 0. Each ToDto allocates a new object.
 */
#include "scopes/fileLevelRestore/FileRestoreDataConv.h"

#include <stdexcept>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

namespace {

// Overloaded by direction, so every converter below reads the same way whichever way it copies.
std::string Text(const dto::String& value) { return CCommonDataConv::FromDtoString(value); }
dto::String Text(const std::string& value) { return CCommonDataConv::ToDtoString(value); }

// The values that a directory entry shares with the full file information, in key order.
template <class Record, class Dto>
void EntryFromDto(Record& record, const Dto& dto) {
    record.fileType = CFlrFileTypeDataConv::FromDto(dto.fileType);
    record.originalPath = Text(dto.originalPath);
    record.size = dto.size.value_or(0);
    record.creationTimeUtc = dto.creationTimeUtc.value_or(0);
    record.modificationTimeUtc = dto.modificationTimeUtc.value_or(0);
    record.accessTimeUtc = dto.accessTimeUtc.value_or(0);
}

template <class Dto, class Record>
void EntryToDto(Dto& dto, const Record& record) {
    dto.fileType = CFlrFileTypeDataConv::ToDto(record.fileType);
    dto.originalPath = Text(record.originalPath);
    dto.size = record.size;
    dto.creationTimeUtc = record.creationTimeUtc;
    dto.modificationTimeUtc = record.modificationTimeUtc;
    dto.accessTimeUtc = record.accessTimeUtc;
}

}  // namespace

dto::Object<dto::CFlrMountOibRequestDto> CFileRestoreDataConv::ToDto(const SFlrMountOibRequest& request) {
    auto dto = std::make_shared<dto::CFlrMountOibRequestDto>();
    // The id goes through the common UUID converter.
    dto->id = CCommonDataConv::ToDto(request.id);
    dto->mountDir = Text(request.mountDir);
    return dto;
}

SFlrFailedMountpoint CFileRestoreDataConv::FromDto(const dto::Object<dto::CFlrFailedMountpointDto>& dto) {
    SFlrFailedMountpoint record;
    // A null object is not an error: the caller gets a default record.
    if (!dto) return record;
    record.mountDir = Text(dto->mountDir);
    record.reason = Text(dto->reason);
    return record;
}

SFlrFileInfo CFileRestoreDataConv::FromDto(const dto::Object<dto::CFlrFileInfoDto>& dto) {
    SFlrFileInfo record;
    if (!dto) return record;
    EntryFromDto(record, *dto);
    // Uses the pointer form of the string conversion rather than Text, so a missing link target
    // keeps its own null handling.
    record.linkTargetPath = CCommonDataConv::FromDtoStringPtr(dto->linkTargetPath);
    record.owner = Text(dto->owner);
    record.group = Text(dto->group);
    record.permissions = dto->permissions.value_or(0);
    // Each element goes through the attribute overload, so a null element gives an empty attribute
    // instead of failing.
    record.xattrs = FromDtoList(dto->xattrs, [](const auto& e) { return FromDto(e); });
    return record;
}

SFlrXAttrInfo CFileRestoreDataConv::FromDto(const dto::Object<dto::CFlrXAttrInfoDto>& dto) {
    SFlrXAttrInfo record;
    if (!dto) return record;
    record.name = Text(dto->name);
    // Each byte must be present: GetRequiredValue rejects a null element, which fails the whole
    // conversion.
    record.value = FromDtoList(dto->value, GetRequiredValue<std::uint8_t>);
    return record;
}

SFlrDirInfo CFileRestoreDataConv::FromDto(const dto::Object<dto::CFlrDirInfoDto>& dto) {
    SFlrDirInfo record;
    if (!dto) return record;
    EntryFromDto(record, *dto);
    record.owner = Text(dto->owner);
    return record;
}

SFlrRestoreTaskRequest CFileRestoreDataConv::FromDto(const dto::Object<dto::CFlrRestoreTaskRequestDto>& dto) {
    SFlrRestoreTaskRequest record;
    if (!dto) return record;
    // This overload alone wraps its errors, because the flag conversions below can throw on a null
    // flag.
    try {
        record.sourcePaths = FromDtoList(dto->sourcePaths, [](const dto::String& path) { return Text(path); });
        record.targetDir = Text(dto->targetDir);
        record.overwriteExisting = CCommonDataConv::FromDtoBoolean(dto->overwriteExisting);
        record.skipExisting = CCommonDataConv::FromDtoBoolean(dto->skipExisting);
        record.postfixForExisting = Text(dto->postfixForExisting);
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert copy item request from DTO.");
    }
    return record;
}

SFlrRestoreTaskStats CFileRestoreDataConv::FromDto(const dto::Object<dto::CFlrRestoreTaskStatsDto>& dto) {
    SFlrRestoreTaskStats record;
    if (!dto) return record;
    // Unlike the restore request, the running flag goes through GetBool here rather than
    // FromDtoBoolean.
    record.isRunning = CCommonDataConv::GetBool(dto->isRunning);
    record.percents = dto->percents.value_or(0);
    record.overallSize = dto->overallSize.value_or(0);
    record.processedSize = dto->processedSize.value_or(0);
    record.usn = dto->usn.value_or(0);
    return record;
}

SFlrRestoreTaskError CFileRestoreDataConv::FromDto(const dto::Object<dto::CFlrRestoreTaskErrorDto>& dto) {
    SFlrRestoreTaskError record;
    if (!dto) return record;
    record.pathInsidePoint = Text(dto->pathInsidePoint);
    record.pathOnTargetHost = Text(dto->pathOnTargetHost);
    record.failureReason = Text(dto->failureReason);
    return record;
}

dto::Object<dto::CFlrRestoreTaskRequestDto> CFileRestoreDataConv::ToDto(const SFlrRestoreTaskRequest& request) {
    auto dto = std::make_shared<dto::CFlrRestoreTaskRequestDto>();
    // Each source path is converted with the common string converter.
    dto->sourcePaths = ToDtoStringVector(request.sourcePaths, CCommonDataConv::ToDtoString);
    dto->targetDir = Text(request.targetDir);
    dto->overwriteExisting = CCommonDataConv::ToDtoBoolean(request.overwriteExisting);
    dto->skipExisting = CCommonDataConv::ToDtoBoolean(request.skipExisting);
    dto->postfixForExisting = Text(request.postfixForExisting);
    return dto;
}

dto::Object<dto::CFlrXAttrInfoDto> CFileRestoreDataConv::ToDto(const SFlrXAttrInfo& info) {
    auto dto = std::make_shared<dto::CFlrXAttrInfoDto>();
    dto->name = Text(info.name);
    // Each byte becomes one number from 0 to 255.
    dto->value = ToDtoList(info.value, [](std::uint8_t byte) { return dto::UInt8(byte); });
    return dto;
}

dto::Object<dto::CFlrFileInfoDto> CFileRestoreDataConv::ToDto(const SFlrFileInfo& info) {
    auto dto = std::make_shared<dto::CFlrFileInfoDto>();
    EntryToDto(*dto, info);
    dto->linkTargetPath = CCommonDataConv::ToDtoStringPtr(info.linkTargetPath);
    dto->owner = Text(info.owner);
    dto->group = Text(info.group);
    dto->permissions = info.permissions;
    // Each attribute is built by the attribute overload above.
    dto->xattrs = ToDtoList(info.xattrs, [](const SFlrXAttrInfo& x) { return ToDto(x); });
    return dto;
}

dto::Object<dto::CFlrDirInfoDto> CFileRestoreDataConv::ToDto(const SFlrDirInfo& info) {
    auto dto = std::make_shared<dto::CFlrDirInfoDto>();
    EntryToDto(*dto, info);
    dto->owner = Text(info.owner);
    return dto;
}

dto::Object<dto::CFlrRestoreTaskStatsDto> CFileRestoreDataConv::ToDto(const SFlrRestoreTaskStats& stats) {
    auto dto = std::make_shared<dto::CFlrRestoreTaskStatsDto>();
    // Written through the common Boolean converter, the counterpart of the GetBool read.
    dto->isRunning = CCommonDataConv::ToDtoBoolean(stats.isRunning);
    dto->percents = stats.percents;
    dto->overallSize = stats.overallSize;
    dto->processedSize = stats.processedSize;
    dto->usn = stats.usn;
    return dto;
}

dto::Object<dto::CFlrRestoreTaskErrorDto> CFileRestoreDataConv::ToDto(const SFlrRestoreTaskError& error) {
    auto dto = std::make_shared<dto::CFlrRestoreTaskErrorDto>();
    dto->pathInsidePoint = Text(error.pathInsidePoint);
    dto->pathOnTargetHost = Text(error.pathOnTargetHost);
    dto->failureReason = Text(error.failureReason);
    return dto;
}

}  // namespace agentclientlib::internal
