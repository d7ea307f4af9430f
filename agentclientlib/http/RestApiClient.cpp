#include "http/RestApiClient.h"

#include <utility>

#include "agentclientlib/internal/RestServerError.h"

namespace agentclientlib::internal {

CRestApiClient::CRestApiClient(std::shared_ptr<CRestClientData> clientData)
    : m_clientData(std::move(clientData)), m_executor(m_clientData->GetRequestExecutor()) {}

http::SHttpResponse CRestApiClient::Call(std::string_view method, std::string target, EAuth auth,
                                         std::optional<std::string> body) const {
    http::SHttpRequest request;
    request.method = std::string(method);
    request.target = std::move(target);
    if (auth == EAuth::Bearer) request.headers.push_back({"Authorization", "Bearer " + m_clientData->GetToken()});
    request.body = std::move(body);
    return m_executor->Execute(request);
}

void CRestApiClient::RequireOk(const http::SHttpResponse& response) const {
    if (response.status != 200) throw MakeRestServerError(response.status, response.body, &m_clientData->GetLogger());
}

http::SHttpResponse CRestApiClient::CallOk(std::string_view method, std::string target, EAuth auth,
                                           std::optional<std::string> body) const {
    auto response = Call(method, std::move(target), auth, std::move(body));
    RequireOk(response);
    return response;
}

}  // namespace agentclientlib::internal
