#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agentclientlib/internal/RestClientData.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "http/HttpRequestExecutor.h"

namespace agentclientlib::internal {

// What every REST scope does with a call: build the request on the client's executor,
// send it, require status 200 and read the answer as a data object.
class CRestApiClient {
public:
    enum class EAuth { None, Bearer };

    explicit CRestApiClient(std::shared_ptr<CRestClientData> clientData);

    // `target` is the path (segments already encoded) with its query. With EAuth::Bearer
    // the request carries "Authorization: Bearer <token>", the token read now.
    http::SHttpResponse Call(std::string_view method, std::string target, EAuth auth,
                             std::optional<std::string> body = std::nullopt) const;

    // Throws the server error built from the answer unless its status is exactly 200.
    void RequireOk(const http::SHttpResponse& response) const;

    // Call + RequireOk.
    http::SHttpResponse CallOk(std::string_view method, std::string target, EAuth auth,
                               std::optional<std::string> body = std::nullopt) const;

    // The answer's body as a data object, a bare JSON string, ... (dto::ParsingError).
    template <class W>
    static W Read(const http::SHttpResponse& response) {
        return dto::Deserialize<W>(response.body);
    }

    const std::shared_ptr<CRestClientData>& GetClientData() const noexcept { return m_clientData; }

private:
    std::shared_ptr<CRestClientData> m_clientData;
    std::shared_ptr<http::CHttpRequestExecutor> m_executor;
};

}  // namespace agentclientlib::internal
