/*
 * Starts searches and finds the handles of running ones. Every path ends in MakeHandle, which
 * parses the identifier text the agent answered and gives the new handle the same client data as
 * this scope. A lookup that finds nothing yields null from FindSearchHandle and an exception from
 * GetSearchHandle.
 */
#include "agentclientlib/scopes/search/RestSearchScope.h"

#include <stdexcept>
#include <string>

#include "http/RestApiClient.h"
#include "internal/AnswerId.h"
#include "internal/DataConvHelpers.h"
#include "scopes/search/SearchDataConv.h"

namespace agentclientlib {

using internal::CRestTarget;
using internal::CSearchDataConv;
using internal::SRequestBody;
namespace dto = internal::dto;

CRestSearchScope::CRestSearchScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestSearchScope::~CRestSearchScope() = default;

// Any failure of UuidFromAnswer on the answered text goes to the caller, and then no handle is
// made.
std::shared_ptr<IRestSearchHandleScope> CRestSearchScope::MakeHandle(const std::string& idText) const {
    return std::make_shared<CRestSearchHandleScope>(internal::UuidFromAnswer(idText), GetClientData());
}

std::shared_ptr<IRestSearchHandleScope> CRestSearchScope::StartIndexSearch(const SIndexSearchRequest& request) {
    // The answer is the new search's identifier as a JSON string. The request is sent as its JSON
    // DTO.
    return MakeHandle(*Api().CallRead<dto::String>("POST", "/search/start-index-search",
                                                   SRequestBody::Json(CSearchDataConv::ToDto(request))));
}

std::shared_ptr<IRestSearchHandleScope> CRestSearchScope::StartLocalSearch(const SSearchRequest& request) {
    // Same as the index search, but with the plain request DTO and the local-search path.
    return MakeHandle(*Api().CallRead<dto::String>("POST", "/search/start-local-search",
                                                   SRequestBody::Json(CSearchDataConv::ToDto(request))));
}

std::shared_ptr<IRestSearchHandleScope> CRestSearchScope::FindSearchHandle(const CUuid& id) {
    // Yields an empty result when the agent reports the handle as not found, rather than throwing.
    const auto idText = Api().CallReadOrNotFound<dto::String>("GET", CRestTarget("/search/handle/{}").IdNoBraces(id));
    if (!idText) return nullptr;
    // The handle takes the identifier that the backup agent answered.
    return MakeHandle(**idText);
}

std::shared_ptr<IRestSearchHandleScope> CRestSearchScope::GetSearchHandle(const CUuid& id) {
    // Turns a null from FindSearchHandle into an exception whose message includes the identifier.
    return internal::FoundOrThrow(FindSearchHandle(id), "Failed get search handle #[", id, "]");
}

}  // namespace agentclientlib
