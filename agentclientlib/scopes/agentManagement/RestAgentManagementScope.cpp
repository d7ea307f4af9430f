/*
 * Agent-management REST calls, each sent as a POST through the scope's Api(): switching to
 * catch-all with an optional force flag, starting a sync at once, and exporting logs with the
 * server's string answer returned.
 */
#include "agentclientlib/scopes/agentManagement/RestAgentManagementScope.h"

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
namespace dto = internal::dto;

CRestAgentManagementScope::CRestAgentManagementScope(const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData) {}

CRestAgentManagementScope::~CRestAgentManagementScope() = default;

void CRestAgentManagementScope::SwitchToCatchAll(const std::string& text,
                                                 const std::shared_ptr<std::vector<std::string>>& out, bool force) {
    // force goes in the query as text and the caller's text goes in the body as it is; every
    // status other than 201 is checked by RequireOk.
    const auto response = Api().Call(
        "POST", CRestTarget("/agent-management/switch-to-catch-all").Query("force", CCommonDataConv::BoolToStr(force)),
        CRestApiClient::EAuth::Bearer, internal::SRequestBody::RawText(text));
    // The switch may answer "created" as well.
    if (response.status != 201) Api().RequireOk(response);
    // The string list is read even when out is null, so a malformed answer fails either way; out
    // is only assigned when the caller gives one.
    auto texts = internal::FromDtoList(CRestApiClient::Read<dto::Vector<dto::String>>(response),
                                       &CCommonDataConv::FromDtoString);
    if (out) *out = std::move(texts);
}

void CRestAgentManagementScope::SyncNow() { Api().CallOk("POST", "/agent-management/sync"); }

std::string CRestAgentManagementScope::ExportLogsToHaskor() {
    return CCommonDataConv::FromDtoString(
        Api().CallRead<dto::String>("POST", "/agent-management/export-logs-to-haskor"));
}

}  // namespace agentclientlib
