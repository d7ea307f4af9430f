#include "scopes/backupJob/internal/JobScopeCalls.h"

namespace agentclientlib::internal {

http::SHttpResponse CallOkNoBody(const CRestApiClient& api, std::string_view method, const CRestTarget& target) {
    // The overload that takes the authorisation builds its empty body in place.
    return api.CallOk(method, target, CRestApiClient::EAuth::Bearer);
}

}  // namespace agentclientlib::internal
