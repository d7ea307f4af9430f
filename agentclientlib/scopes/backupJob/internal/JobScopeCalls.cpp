#include "scopes/backupJob/internal/JobScopeCalls.h"

namespace agentclientlib::internal {

http::SHttpResponse CallOkNoBody(const CRestApiClient& api, std::string_view method, const CRestTarget& target) {
    return api.CallOk(method, target);
}

}  // namespace agentclientlib::internal
