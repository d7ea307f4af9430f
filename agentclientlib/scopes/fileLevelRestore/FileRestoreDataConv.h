#pragma once

#include "agentclientlib/types/FileRestoreData.h"
#include "scopes/fileLevelRestore/FileRestoreDtos.h"

namespace agentclientlib::internal {

// Between the file-level restore data objects and their records.
// FromDto: a null data object gives the default record (file type File); a null text
// gives "", a null number 0, a null "fileType" Other. ToDto sets every field (texts never
// null, lists never null) except a missing link target, which stays null; a text with a
// NUL byte is refused (std::invalid_argument).
class CFileRestoreDataConv {
public:
    static dto::Object<dto::CFlrMountOibRequestDto> ToDto(const SFlrMountOibRequest& request);

    static SFlrFailedMountpoint FromDto(const dto::Object<dto::CFlrFailedMountpointDto>& dto);
    // A null "xattrs" element gives an empty attribute; a null byte in an attribute's
    // value fails with std::runtime_error "Can't get value from nullptr pointer".
    static SFlrFileInfo FromDto(const dto::Object<dto::CFlrFileInfoDto>& dto);
    static SFlrXAttrInfo FromDto(const dto::Object<dto::CFlrXAttrInfoDto>& dto);
    static SFlrDirInfo FromDto(const dto::Object<dto::CFlrDirInfoDto>& dto);
    // Both flags are required: a null one fails with exc::CRestApiException carrying
    // "Failed to convert copy item request from DTO." as a trace line.
    static SFlrRestoreTaskRequest FromDto(const dto::Object<dto::CFlrRestoreTaskRequestDto>& dto);
    static SFlrRestoreTaskStats FromDto(const dto::Object<dto::CFlrRestoreTaskStatsDto>& dto);
    static SFlrRestoreTaskError FromDto(const dto::Object<dto::CFlrRestoreTaskErrorDto>& dto);

    static dto::Object<dto::CFlrRestoreTaskRequestDto> ToDto(const SFlrRestoreTaskRequest& request);
    static dto::Object<dto::CFlrXAttrInfoDto> ToDto(const SFlrXAttrInfo& info);
    static dto::Object<dto::CFlrFileInfoDto> ToDto(const SFlrFileInfo& info);
    static dto::Object<dto::CFlrDirInfoDto> ToDto(const SFlrDirInfo& info);
    static dto::Object<dto::CFlrRestoreTaskStatsDto> ToDto(const SFlrRestoreTaskStats& stats);
    static dto::Object<dto::CFlrRestoreTaskErrorDto> ToDto(const SFlrRestoreTaskError& error);
};

}  // namespace agentclientlib::internal
