/*
 * Builds request targets from literal templates and encoded values, sends requests through the
 * client data's shared executor, and turns any answer other than 200 into a server error.
 * CRestTarget collects path pieces through AddValue and query pairs through AddQuery or
 * AddQueryId, and Str joins them with the unused template tail. Call copies the bearer token, the
 * marked secrets and the JSON body into the SRestAnswer beside the response, so that GateOf can
 * later blot them out of error texts. CallOk and CallOkOrNotFound put Call and RequireOk together;
 * CallOkOrNotFound first lets a 404 through as nothing.
 */
#include "http/RestApiClient.h"

#include <stdexcept>
#include <utility>

#include "internal/AnswerGate.h"
#include "internal/CommonDataConv.h"
#include "internal/RestServerError.h"

namespace agentclientlib::internal {

namespace {

// Searched for from m_next onward, so each value fills the next "{}" of the template, left to
// right.
constexpr std::string_view kPlaceholder = "{}";

// Every encoded value and every RawText body passes here. Identifier text kept as it is needs no
// check, since hex digits, dashes and braces exclude NUL.
void RefuseNul(std::string_view value) {
    if (value.find('\0') != std::string_view::npos)
        throw std::invalid_argument("A text sent to the backup agent must not contain a NUL character.");
}

// True only for non-empty text made wholly of hex digits, '-', '{' and '}'. An empty text is
// false, so it takes the encoding path.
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

// Path values go through EncodeSegment, so a value can neither add a '/' nor form a dot segment.
CRestTarget& CRestTarget::Text(std::string_view value) { return AddValue(EncodeSegment(value)); }

// "." or ".." is no identifier text because of its dots, so it is encoded as "%2E" or "%2E%2E".
CRestTarget& CRestTarget::Id(std::string_view idText) {
    if (IsIdentifierText(idText)) return AddValue(std::string(idText));
    return AddValue(EncodeSegment(idText));
}

// Copies the template text between the previous placeholder and the next one, then the value.
// Example: "/repository/{}/size-info" with m_next 0 finds "{}" at 12, appends "/repository/" and
// the value, and sets m_next to 14; Str adds "/size-info".
CRestTarget& CRestTarget::AddValue(std::string encoded) {
    const std::size_t at = m_template.find(kPlaceholder, m_next);
    if (at == std::string_view::npos)
        throw std::logic_error("More values than placeholders in the request target " + std::string(m_template));
    m_path.append(m_template.substr(m_next, at - m_next));
    m_path += encoded;
    m_next = at + kPlaceholder.size();
    return *this;
}

// The first pair opens with '?', each later one with '&'. The key goes in raw because only
// literals reach here; the value is encoded.
CRestTarget& CRestTarget::AddQuery(std::string_view key, std::string_view value) {
    m_query += m_query.empty() ? '?' : '&';
    m_query.append(key);
    m_query += '=';
    m_query += Encode(value);
    return *this;
}

// Text that is not identifier text falls back to AddQuery, so it is percent-encoded.
CRestTarget& CRestTarget::AddQueryId(std::string_view key, std::string_view idText) {
    if (!IsIdentifierText(idText)) return AddQuery(key, idText);
    m_query += m_query.empty() ? '?' : '&';
    m_query.append(key);
    m_query += '=';
    m_query.append(idText);
    return *this;
}

// Leaves the target unchanged, so it may be called more than once. It throws when a "{}" is still
// left in the unused tail of the template.
std::string CRestTarget::Str() const {
    const std::string_view rest = m_template.substr(m_next);
    if (rest.find(kPlaceholder) != std::string_view::npos)
        throw std::logic_error("A value is missing in the request target " + std::string(m_template));
    std::string target = m_path;
    target.append(rest);
    target += m_query;
    return target;
}

// An empty contentType makes the executor send no Content-Type header.
SRequestBody SRequestBody::RawText(std::string text) {
    RefuseNul(text);
    return SRequestBody{std::move(text), std::string(), {}};
}

// Rvalue-qualified so that it chains onto a temporary made by Json or RawText.
SRequestBody&& SRequestBody::WithSecret(const std::string& secret) && {
    if (!secret.empty()) secrets.push_back(secret);
    return std::move(*this);
}

// The executor is fetched once here, and every call of this client goes through it.
CRestApiClient::CRestApiClient(std::shared_ptr<CRestClientData> clientData)
    : m_clientData(std::move(clientData)),
      m_executor(m_clientData->GetRequestExecutor()) {}

SRestAnswer CRestApiClient::Call(std::string_view method, const CRestTarget& target, EAuth auth,
                                 std::optional<SRequestBody> body) const {
    http::SHttpRequest request;
    request.method = std::string(method);
    request.target = target.Str();
    SRestAnswer answer;
    if (auth == EAuth::Bearer) {
        // Read once: the answer may quote the token this request carried even after a
        // relogin has replaced it.
        answer.token = m_clientData->GetToken();
        request.headers.push_back({"Authorization", "Bearer " + answer.token});
    }
    // The body, its type and its secrets are moved out of the caller's SRequestBody.
    if (body) {
        request.body = std::move(body->bytes);
        request.contentType = std::move(body->contentType);
        answer.secrets = std::move(body->secrets);
    }
    // Only the response part of the answer is overwritten, so the token and secrets set above
    // survive. A transport failure throws from Execute, and no answer is returned.
    static_cast<http::SHttpResponse&>(answer) = m_executor->Execute(request);
    // Kept for the gate only, which looks for the secret fields in it.
    if (request.body && request.contentType == "application/json") answer.sentJson = std::move(*request.body);
    return answer;
}

// Any other 2xx status, 201 or 204 for example, becomes an error too.
void CRestApiClient::RequireOk(const SRestAnswer& answer) const {
    if (answer.status != 200) throw ErrorOf(answer);
}

exc::CRestServerError CRestApiClient::ErrorOf(const SRestAnswer& answer) const {
    return MakeRestServerErrorThrough(GateOf(answer), answer.status, answer.body, &m_clientData->GetLogger());
}

// Collects the marked secrets, the values of the JSON body's secret fields, the token the request
// carried (empty without bearer authorisation) and the session's secrets as they stand now.
CAnswerGate CRestApiClient::GateOf(const SRestAnswer& answer) const {
    std::vector<std::string> secrets = answer.secrets;
    if (!answer.sentJson.empty()) CollectSecretFields(answer.sentJson, secrets);
    secrets.push_back(answer.token);
    for (std::string& secret : m_clientData->GetSessionSecrets()) secrets.push_back(std::move(secret));
    // Empty texts and repeats are no secrets of their own: the gate skips them.
    return CAnswerGate(secrets);
}

SRestAnswer CRestApiClient::CallOk(std::string_view method, const CRestTarget& target, EAuth auth,
                                   std::optional<SRequestBody> body) const {
    auto response = Call(method, target, auth, std::move(body));
    RequireOk(response);
    return response;
}

SRestAnswer CRestApiClient::CallOk(std::string_view method, const CRestTarget& target) const {
    return CallOk(method, target, EAuth::Bearer, std::nullopt);
}

// Passes an empty body to the overload below.
std::optional<SRestAnswer> CRestApiClient::CallOkOrNotFound(std::string_view method, const CRestTarget& target) const {
    return CallOkOrNotFound(method, target, std::nullopt);
}

std::optional<SRestAnswer> CRestApiClient::CallOkOrNotFound(std::string_view method, const CRestTarget& target,
                                                            std::optional<SRequestBody> body) const {
    auto response = Call(method, target, EAuth::Bearer, std::move(body));
    // A 404 is checked before RequireOk, so it is the one non-200 status that does not throw.
    if (response.status == 404) return std::nullopt;
    RequireOk(response);
    return response;
}

}  // namespace agentclientlib::internal
