/*
 * Converts search requests and hits between library records and DTOs, in both directions. The
 * library records keep optional values as shared pointers, while the DTOs use optionals, so two
 * local helpers copy between these forms. A null DTO always yields a default-built record. An
 * index request nests a plain request and converts its identifiers one by one.
 */
#include "scopes/search/SearchDataConv.h"

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

namespace {

// Empty for a null pointer, otherwise a copy of the pointed-to value.
template <class T>
std::optional<T> ToOptional(const std::shared_ptr<T>& value) {
    if (!value) return std::nullopt;
    return *value;
}

// Null for an empty optional, otherwise a newly allocated copy, so the record never shares storage
// with the DTO.
template <class T>
std::shared_ptr<T> ToShared(const std::optional<T>& value) {
    if (!value) return nullptr;
    return std::make_shared<T>(*value);
}

}  // namespace

dto::Object<dto::CSearchRequestDto> CSearchDataConv::ToDto(const SSearchRequest& request) {
    auto dto = std::make_shared<dto::CSearchRequestDto>();
    // For example, a null fileSizeMin gives an empty optional in the DTO, and a pointer to 4096
    // gives 4096.
    dto->fileSizeMin = ToOptional(request.fileSizeMin);
    dto->fileSizeMax = ToOptional(request.fileSizeMax);
    dto->modificationTimeMin = ToOptional(request.modificationTimeMin);
    dto->modificationTimeMax = ToOptional(request.modificationTimeMax);
    // The owner is optional in the record, so it uses the pointer form of the string conversion.
    dto->owner = CCommonDataConv::ToDtoStringPtr(request.owner);
    dto->searchPattern = CCommonDataConv::ToDtoString(request.searchPattern);
    dto->searchRootPath = CCommonDataConv::ToDtoString(request.searchRootPath);
    dto->recursive = CCommonDataConv::ToDtoBoolean(request.recursive);
    return dto;
}

dto::Object<dto::CIndexSearchRequestDto> CSearchDataConv::ToDto(const SIndexSearchRequest& request) {
    auto dto = std::make_shared<dto::CIndexSearchRequestDto>();
    dto->searchRequest = ToDto(request.searchRequest);
    dto->oibIds.emplace();
    // Reserves room for one entry per identifier before the loop pushes them.
    dto->oibIds->reserve(request.oibIds.size());
    for (const CUuid& id : request.oibIds) dto->oibIds->push_back(CCommonDataConv::ToDto(id));
    return dto;
}

dto::Object<dto::CFileSearchResultDto> CSearchDataConv::ToDto(const SFileSearchResult& result) {
    auto dto = std::make_shared<dto::CFileSearchResultDto>();
    dto->oibId = CCommonDataConv::ToDto(result.oibId);
    // The times and the size are copied as they are, with no conversion.
    dto->backupTimeUtc = result.backupTimeUtc;
    dto->modificationTimeUtc = result.modificationTimeUtc;
    dto->fileType = CFlrFileTypeDataConv::ToDto(result.fileType);
    dto->originalPath = CCommonDataConv::ToDtoString(result.originalPath);
    dto->owner = CCommonDataConv::ToDtoString(result.owner);
    dto->size = result.size;
    return dto;
}

SFileSearchResult CSearchDataConv::FromDto(const dto::Object<dto::CFileSearchResultDto>& dto) {
    SFileSearchResult result;
    // A null hit yields the default record, so one missing entry in a page does not stop the
    // others.
    if (!dto) return result;
    result.oibId = CCommonDataConv::FromDto(dto->oibId);
    // A missing time reads as 0. For example, a hit with no backupTimeUtc gets a backupTimeUtc of
    // 0.
    result.backupTimeUtc = dto->backupTimeUtc.value_or(0);
    result.modificationTimeUtc = dto->modificationTimeUtc.value_or(0);
    result.fileType = CFlrFileTypeDataConv::FromDto(dto->fileType);
    result.originalPath = CCommonDataConv::FromDtoString(dto->originalPath);
    result.owner = CCommonDataConv::FromDtoString(dto->owner);
    result.size = dto->size.value_or(0);
    return result;
}

SSearchRequest CSearchDataConv::FromDto(const dto::Object<dto::CSearchRequestDto>& dto) {
    SSearchRequest request;
    if (!dto) return request;
    request.fileSizeMin = ToShared(dto->fileSizeMin);
    request.fileSizeMax = ToShared(dto->fileSizeMax);
    request.modificationTimeMin = ToShared(dto->modificationTimeMin);
    request.modificationTimeMax = ToShared(dto->modificationTimeMax);
    // The owner goes through ToShared like the numbers, so an absent owner stays null. The pattern
    // and root path below, by contrast, are read as text.
    request.owner = ToShared(dto->owner);
    request.searchPattern = CCommonDataConv::FromDtoString(dto->searchPattern);
    request.searchRootPath = CCommonDataConv::FromDtoString(dto->searchRootPath);
    request.recursive = CCommonDataConv::GetBool(dto->recursive);
    return request;
}

SIndexSearchRequest CSearchDataConv::FromDto(const dto::Object<dto::CIndexSearchRequestDto>& dto) {
    SIndexSearchRequest request;
    if (!dto) return request;
    // A null nested request gives a default SSearchRequest.
    request.searchRequest = FromDto(dto->searchRequest);
    // Each identifier DTO is mapped through the common UUID conversion.
    request.oibIds = FromDtoList(dto->oibIds, [](const auto& id) { return CCommonDataConv::FromDto(id); });
    return request;
}

}  // namespace agentclientlib::internal
