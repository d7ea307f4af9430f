/*
 * A handle on one running search, tied to its identifier m_id. Paging, the activity check and
 * cancelling each build their path from that identifier without braces, and each makes one call
 * through the shared client data.
 */
#include "agentclientlib/scopes/search/RestSearchHandleScope.h"

#include <string>

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/search/SearchDataConv.h"

namespace agentclientlib {

using internal::CRestTarget;
namespace dto = internal::dto;

// The interface's destructor is defined here, next to the only implementation shown.
IRestSearchHandleScope::~IRestSearchHandleScope() = default;

CRestSearchHandleScope::CRestSearchHandleScope(const CUuid& id, std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)),
      m_id(id) {}

CRestSearchHandleScope::~CRestSearchHandleScope() = default;

std::vector<SFileSearchResult> CRestSearchHandleScope::GetNextPage(std::uint32_t count) {
    // The count travels as the plain decimal body of a GET.
    const auto page = Api().CallRead<dto::Vector<dto::Object<dto::CFileSearchResultDto>>>(
        "GET", CRestTarget("/search/handle/{}/next-page").IdNoBraces(m_id),
        internal::SRequestBody::RawText(std::to_string(count)));
    // Each hit is converted on its own; a null hit becomes a default SFileSearchResult.
    return internal::FromDtoRecordList(page, [](const auto& hit) { return internal::CSearchDataConv::FromDto(hit); });
}

bool CRestSearchHandleScope::IsActive() {
    // The agent answers with a JSON string, which is read as a yes/no text.
    return internal::CCommonDataConv::FromDtoBoolString(
        Api().CallRead<dto::String>("GET", CRestTarget("/search/handle/{}/is-active").IdNoBraces(m_id)));
}

void CRestSearchHandleScope::Cancel() {
    // Nothing from the answer is read.
    Api().CallOk("POST", CRestTarget("/search/handle/{}/cancel").IdNoBraces(m_id));
}

}  // namespace agentclientlib
