#include "http/RestApiClient.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "agentclientlib/internal/CommonDataConv.h"
#include "agentclientlib/internal/RestServerError.h"

namespace agentclientlib::internal {

namespace {

constexpr std::string_view kPlaceholder = "{}";

void RefuseNul(std::string_view value) {
    if (value.find('\0') != std::string_view::npos)
        throw std::invalid_argument("A text sent to the backup agent must not contain a NUL character.");
}

bool IsIdentifierText(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '-' && c != '{' && c != '}') return false;
    }
    return true;
}

std::string Encode(std::string_view value) {
    RefuseNul(value);
    return CCommonDataConv::EncodeUri(std::string(value));
}

// A path segment of "." or ".." keeps its dots under percent-encoding (they are unreserved)
// and a server would resolve it as a step within the path: encode the dots themselves.
std::string EncodeSegment(std::string_view value) {
    if (value == ".") return "%2E";
    if (value == "..") return "%2E%2E";
    return Encode(value);
}

}  // namespace

CRestTarget& CRestTarget::Text(std::string_view value) { return AddValue(EncodeSegment(value)); }

CRestTarget& CRestTarget::Id(std::string_view idText) {
    if (IsIdentifierText(idText)) return AddValue(std::string(idText));
    return AddValue(EncodeSegment(idText));
}

CRestTarget& CRestTarget::AddValue(std::string encoded) {
    const std::size_t at = m_template.find(kPlaceholder, m_next);
    if (at == std::string_view::npos)
        throw std::logic_error("More values than placeholders in the request target " + std::string(m_template));
    m_path.append(m_template.substr(m_next, at - m_next));
    m_path += encoded;
    m_next = at + kPlaceholder.size();
    return *this;
}

CRestTarget& CRestTarget::AddQuery(std::string_view key, std::string_view value) {
    m_query += m_query.empty() ? '?' : '&';
    m_query.append(key);
    m_query += '=';
    m_query += Encode(value);
    return *this;
}

CRestTarget& CRestTarget::AddQueryId(std::string_view key, std::string_view idText) {
    if (!IsIdentifierText(idText)) return AddQuery(key, idText);
    m_query += m_query.empty() ? '?' : '&';
    m_query.append(key);
    m_query += '=';
    m_query.append(idText);
    return *this;
}

std::string CRestTarget::Str() const {
    const std::string_view rest = m_template.substr(m_next);
    if (rest.find(kPlaceholder) != std::string_view::npos)
        throw std::logic_error("A value is missing in the request target " + std::string(m_template));
    std::string target = m_path;
    target.append(rest);
    target += m_query;
    return target;
}

SRequestBody SRequestBody::RawText(std::string text) {
    RefuseNul(text);
    return SRequestBody{std::move(text), std::string(), {}};
}

SRequestBody&& SRequestBody::WithSecret(const std::string& secret) && {
    if (!secret.empty()) secrets.push_back(secret);
    return std::move(*this);
}

namespace {

void ReplaceAll(std::string& text, const std::string& what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

constexpr std::string_view kSecretFields[] = {"password", "secret", "secretAccessKey", "sharedKey"};

void CollectSecretFields(const nlohmann::json& value, std::vector<std::string>& secrets) {
    if (value.is_array()) {
        for (const auto& element : value) CollectSecretFields(element, secrets);
    } else if (value.is_object()) {
        for (const auto& [key, field] : value.items()) {
            const bool secret = std::find(std::begin(kSecretFields), std::end(kSecretFields), key) != std::end(kSecretFields);
            if (secret && field.is_string() && !field.get_ref<const std::string&>().empty()) {
                secrets.push_back(field.get<std::string>());
            } else {
                CollectSecretFields(field, secrets);
            }
        }
    }
}

// The secret as it stands in the request, and as a peer writes it back inside a JSON text.
void BlotOut(std::string& text, const std::vector<std::string>& secrets) {
    constexpr std::string_view kBlot = "***";
    for (const std::string& secret : secrets) {
        ReplaceAll(text, secret, kBlot);
        std::string escaped;
        try {
            escaped = dto::Serialize(dto::String(secret));
        } catch (const std::exception&) {
            continue;  // not valid UTF-8: it cannot stand in a JSON text either
        }
        ReplaceAll(text, escaped.substr(1, escaped.size() - 2), kBlot);
    }
}

}  // namespace

CRestApiClient::CRestApiClient(std::shared_ptr<CRestClientData> clientData)
    : m_clientData(std::move(clientData)), m_executor(m_clientData->GetRequestExecutor()) {}

http::SHttpResponse CRestApiClient::Call(std::string_view method, const CRestTarget& target, EAuth auth,
                                         std::optional<SRequestBody> body) const {
    http::SHttpRequest request;
    request.method = std::string(method);
    request.target = target.Str();
    if (auth == EAuth::Bearer) request.headers.push_back({"Authorization", "Bearer " + m_clientData->GetToken()});
    std::vector<std::string> secrets;
    if (body) {
        request.body = std::move(body->bytes);
        request.contentType = std::move(body->contentType);
        secrets = std::move(body->secrets);
    }
    http::SHttpResponse response = m_executor->Execute(request);
    const bool failed = response.status < 200 || response.status > 299;
    if (failed && request.body && !response.body.empty()) {
        // Only a failed answer pays for looking through the request again.
        if (request.contentType == "application/json") {
            const auto sent = nlohmann::json::parse(*request.body, nullptr, false);
            if (!sent.is_discarded()) CollectSecretFields(sent, secrets);
        }
        BlotOut(response.body, secrets);
    }
    return response;
}

void CRestApiClient::RequireOk(const http::SHttpResponse& response) const {
    if (response.status != 200) throw MakeRestServerError(response.status, response.body, &m_clientData->GetLogger());
}

http::SHttpResponse CRestApiClient::CallOk(std::string_view method, const CRestTarget& target, EAuth auth,
                                           std::optional<SRequestBody> body) const {
    auto response = Call(method, target, auth, std::move(body));
    RequireOk(response);
    return response;
}

http::SHttpResponse CRestApiClient::CallOk(std::string_view method, const CRestTarget& target) const {
    return CallOk(method, target, EAuth::Bearer, std::nullopt);
}

std::optional<http::SHttpResponse> CRestApiClient::CallOkOrNotFound(std::string_view method,
                                                                    const CRestTarget& target) const {
    return CallOkOrNotFound(method, target, std::nullopt);
}

std::optional<http::SHttpResponse> CRestApiClient::CallOkOrNotFound(std::string_view method,
                                                                    const CRestTarget& target,
                                                                    std::optional<SRequestBody> body) const {
    auto response = Call(method, target, EAuth::Bearer, std::move(body));
    if (response.status == 404) return std::nullopt;
    RequireOk(response);
    return response;
}

}  // namespace agentclientlib::internal
