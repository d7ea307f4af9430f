#include "scopes/serverInfo/RestServerInfoScope.h"

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

CRestServerInfoScope::CRestServerInfoScope(std::shared_ptr<CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestServerInfoScope::~CRestServerInfoScope() = default;

std::string CRestServerInfoScope::GetHostname() {
    const auto response = Api().CallOk("GET", "/server-info/hostname", CRestApiClient::EAuth::None);
    // The answer is a bare JSON string; JSON null fails the read.
    return CCommonDataConv::FromDtoStringRequired(CRestApiClient::Read<dto::String>(response));
}

}  // namespace agentclientlib::internal
