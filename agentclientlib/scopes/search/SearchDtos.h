#pragma once

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"

namespace agentclientlib::internal::dto {

// The body of POST "/search/start-local-search", and the criteria of an index search.
struct CSearchRequestDto {
    UInt64 fileSizeMin;
    UInt64 fileSizeMax;
    Int64 modificationTimeMin;
    Int64 modificationTimeMax;
    String owner;
    String searchPattern;
    String searchRootPath;
    Boolean recursive;
    AGENTCLIENTLIB_DTO(CSearchRequestDto, fileSizeMin, fileSizeMax, modificationTimeMin, modificationTimeMax, owner,
                       searchPattern, searchRootPath, recursive)
};

// The body of POST "/search/start-index-search".
struct CIndexSearchRequestDto {
    Object<CSearchRequestDto> searchRequest;
    Vector<Object<CUuidDto>> oibIds;
    AGENTCLIENTLIB_DTO(CIndexSearchRequestDto, searchRequest, oibIds)
};

// One hit in a page of results.
struct CFileSearchResultDto {
    Object<CUuidDto> oibId;
    Int64 backupTimeUtc;
    Int64 modificationTimeUtc;
    Enum<EFlrFileTypeDto> fileType = EFlrFileTypeDto::Other;
    String originalPath;
    String owner;
    UInt64 size;
    AGENTCLIENTLIB_DTO(CFileSearchResultDto, oibId, backupTimeUtc, modificationTimeUtc, fileType, originalPath, owner,
                       size)
};

}  // namespace agentclientlib::internal::dto
