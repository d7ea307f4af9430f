#pragma once

#include "agentclientlib/types/SearchData.h"
#include "scopes/search/SearchDtos.h"

namespace agentclientlib::internal {

// Search requests and hits. A null data object gives the default record; the failures
// are those of the identifier and file-type conversions, passed on unchanged.
class CSearchDataConv {
public:
    static dto::Object<dto::CSearchRequestDto> ToDto(const SSearchRequest& request);
    // "oibIds" is always a list, empty when there are no identifiers.
    static dto::Object<dto::CIndexSearchRequestDto> ToDto(const SIndexSearchRequest& request);
    static dto::Object<dto::CFileSearchResultDto> ToDto(const SFileSearchResult& result);

    static SFileSearchResult FromDto(const dto::Object<dto::CFileSearchResultDto>& dto);
    static SSearchRequest FromDto(const dto::Object<dto::CSearchRequestDto>& dto);
    static SIndexSearchRequest FromDto(const dto::Object<dto::CIndexSearchRequestDto>& dto);
};

}  // namespace agentclientlib::internal
