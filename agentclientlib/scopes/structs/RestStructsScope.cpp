/*
 * Asks the agent to render network-connection records as text. The structs scope owns one
 * network-connection scope, created in its constructor and sharing the same client data. Each
 * rendering method sends its records as a JSON body on a GET and reads back a JSON string.
 */
#include "agentclientlib/scopes/structs/RestStructsScope.h"

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "scopes/backupServer/NetworkConnectionInfoDataConv.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CNetworkConnectionInfoDataConv;
using internal::SRequestBody;
namespace dto = internal::dto;

// The base is built first, so GetClientData() already returns the data that was just moved into
// it.
CRestStructsScope::CRestStructsScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)),
      m_networkConnectionInfoScope(std::make_shared<CRestNetworkConnectionInfoScope>(GetClientData())) {}

CRestStructsScope::~CRestStructsScope() = default;

CRestNetworkConnectionInfoScope::CRestNetworkConnectionInfoScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestNetworkConnectionInfoScope::~CRestNetworkConnectionInfoScope() = default;

std::string CRestNetworkConnectionInfoScope::GetMergedStr(
    const std::vector<std::shared_ptr<SNetworkConnectionInfo>>& infos) {
    // The whole list is sent in a single body, and the agent answers with one merged text.
    return CCommonDataConv::FromDtoString(
        Api().CallRead<dto::String>("GET", "/structs/network-connections/merged-str",
                                    SRequestBody::Json(CNetworkConnectionInfoDataConv::ToDtoList(infos))));
}

std::string CRestNetworkConnectionInfoScope::ToStr(const SNetworkConnectionInfo& info) {
    // A single record is sent as the body; the answer is its text.
    return CCommonDataConv::FromDtoString(Api().CallRead<dto::String>(
        "GET", "/structs/network-connection/to-str", SRequestBody::Json(CNetworkConnectionInfoDataConv::ToDto(info))));
}

}  // namespace agentclientlib
