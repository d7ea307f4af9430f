#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agentclientlib/detail/RestClientData.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/types/Uuid.h"
#include "http/HttpRequestExecutor.h"
#include "internal/AnswerGate.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

// A request target: the path with its query. The fixed parts can only be string
// literals of the scope's own source; every value goes in through Text (percent-encoded)
// or Id, so a text from outside can never change the shape of a path or add a query key.
// A value with an embedded NUL byte is refused (std::invalid_argument) before anything is
// sent: cutting it short would name another resource.
class CRestTarget {
public:
    // `path` is a literal; each "{}" in it takes the next value given to Text or Id, in
    // order. "/repository/{}/size-info"
    template <std::size_t N>
    CRestTarget(const char (&path)[N]) : m_template(path, N - 1) {}  // NOLINT: literals only

    // The text percent-encoded: every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX.
    CRestTarget& Text(std::string_view value);
    // An identifier's text as it is ("{8-4-4-4-12}" keeps its braces) when it holds only
    // hex digits, dashes and braces; anything else is percent-encoded like Text.
    CRestTarget& Id(std::string_view idText);
    CRestTarget& Id(const CUuid& id) { return Id(id.ToStr()); }
    CRestTarget& IdNoBraces(const CUuid& id) { return Id(id.ToStrNoBraces()); }
    // Appends "?key=value" or "&key=value"; the value is percent-encoded. Keys are literals.
    template <std::size_t N>
    CRestTarget& Query(const char (&key)[N], std::string_view value) {
        return AddQuery(std::string_view(key, N - 1), value);
    }
    // As Query, but an empty value leaves the key out of the target altogether (the calls
    // whose optional query values the backup agent takes as absent when empty).
    template <std::size_t N>
    CRestTarget& QueryIfNotEmpty(const char (&key)[N], std::string_view value) {
        return value.empty() ? *this : Query(key, value);
    }

    // "?key=id" with an identifier's text kept as Id keeps it (a braced identifier goes out
    // with its braces).
    template <std::size_t N>
    CRestTarget& QueryId(const char (&key)[N], std::string_view idText) {
        return AddQueryId(std::string_view(key, N - 1), idText);
    }

    // The finished target. std::logic_error when the number of values given differs from
    // the template's placeholders.
    std::string Str() const;

private:
    CRestTarget& AddValue(std::string encoded);
    CRestTarget& AddQuery(std::string_view key, std::string_view value);
    CRestTarget& AddQueryId(std::string_view key, std::string_view idText);

    std::string_view m_template;
    std::string m_path;      // template pieces and values consumed so far
    std::size_t m_next = 0;  // position in the template after the last placeholder used
    std::string m_query;
};

// A request body: JSON by default; a raw text body may go without a Content-Type.
struct SRequestBody {
    std::string bytes;
    std::string contentType = "application/json";  // empty: no Content-Type header
    // Texts of the body that must never reach a log record or an exception text. An answer
    // that becomes an error is what the error, and its log record, are made of: where it
    // repeats a secret of the request (a peer echoing it), the secret is blotted out there
    // first. The values of the API's secret fields in a JSON body ("password", "secret",
    // "secretAccessKey", "sharedKey") are found on their own; a body that is a secret as a
    // whole (a bare JSON string holding a password) is marked with WithSecret.
    std::vector<std::string> secrets;

    // Marks a text of the body as secret; an empty text is no secret.
    SRequestBody&& WithSecret(const std::string& secret) &&;
    SRequestBody&& WithSecret(const std::shared_ptr<std::string>& secret) && {
        return secret ? std::move(*this).WithSecret(*secret) : std::move(*this);
    }

    // The data object (or wire value) as compact JSON.
    template <class W>
    static SRequestBody Json(const W& value) {
        return SRequestBody{dto::Serialize(value), "application/json", {}};
    }
    // The text's bytes unchanged, with no Content-Type header. A NUL byte is refused.
    static SRequestBody RawText(std::string text);
};

// The answer to one call, with what of the request the call's gate needs (GateOf): the
// request's secrets, so that the answer's texts can be shown without them.
struct SRestAnswer : http::SHttpResponse {
    std::vector<std::string> secrets;  // marked with WithSecret
    std::string sentJson;              // the JSON body sent; its secret fields are secrets too
    std::string token;                 // the bearer token the request carried; empty: none
};

// What every REST scope does with a call: build the request on the client's executor,
// send it, require status 200 and read the answer as a data object.
class CRestApiClient {
public:
    enum class EAuth { None, Bearer };

    explicit CRestApiClient(std::shared_ptr<CRestClientData> clientData);

    // With EAuth::Bearer the request carries "Authorization: Bearer <token>", the token read
    // now, so a call after a relogin uses the new one.
    SRestAnswer Call(std::string_view method, const CRestTarget& target, EAuth auth,
                     std::optional<SRequestBody> body = std::nullopt) const;

    // Throws ErrorOf(answer) unless its status is exactly 200.
    void RequireOk(const SRestAnswer& answer) const;

    // The server error an answer stands for, built from the answer through GateOf, and
    // logged. Every answer that becomes an error goes through here.
    exc::CRestServerError ErrorOf(const SRestAnswer& answer) const;

    // The gate of the call that brought the answer: what the request carried (the texts
    // marked WithSecret, the secret fields of its JSON body, its bearer token) and the
    // session's secrets (token and login secret as they stand now). Every text of an answer
    // that becomes an error text or a log record passes it; a 200 answer's too (PassTexts).
    CAnswerGate GateOf(const SRestAnswer& answer) const;

    // Call + RequireOk.
    SRestAnswer CallOk(std::string_view method, const CRestTarget& target, EAuth auth,
                       std::optional<SRequestBody> body = std::nullopt) const;
    SRestAnswer CallOk(std::string_view method, const CRestTarget& target, std::optional<SRequestBody> body) const {
        return CallOk(method, target, EAuth::Bearer, std::move(body));
    }
    // The bearer calls without a body are overloads of their own, defined out of line: an
    // empty std::optional<SRequestBody> made in the caller's frame draws GCC 12's false
    // -Wmaybe-uninitialized wherever such a call is inlined.
    SRestAnswer CallOk(std::string_view method, const CRestTarget& target) const;

    // The answer on 200; nothing on 404 (the resource does not exist); the server error
    // for every other status. Bearer authorisation.
    std::optional<SRestAnswer> CallOkOrNotFound(std::string_view method, const CRestTarget& target,
                                                std::optional<SRequestBody> body) const;
    std::optional<SRestAnswer> CallOkOrNotFound(std::string_view method, const CRestTarget& target) const;

    // One bearer call whose 200 answer is read whole as W: a data object, a list, a bare
    // JSON string, number or enum name. A body that does not read as W (JSON null where an
    // object is expected, the empty body, a number out of W's range) is a dto::ParsingError.
    template <class W>
    W CallRead(std::string_view method, const CRestTarget& target, std::optional<SRequestBody> body) const {
        return Read<W>(CallOk(method, target, std::move(body)));
    }
    template <class W>
    W CallRead(std::string_view method, const CRestTarget& target) const {
        return Read<W>(CallOk(method, target));
    }

    // As CallRead, but nothing on 404.
    template <class W>
    std::optional<W> CallReadOrNotFound(std::string_view method, const CRestTarget& target,
                                        std::optional<SRequestBody> body) const {
        return ReadFound<W>(CallOkOrNotFound(method, target, std::move(body)));
    }
    template <class W>
    std::optional<W> CallReadOrNotFound(std::string_view method, const CRestTarget& target) const {
        return ReadFound<W>(CallOkOrNotFound(method, target));
    }

    // The answer's body as a data object, a bare JSON string, ... (dto::ParsingError).
    template <class W>
    static W Read(const http::SHttpResponse& response) {
        return dto::Deserialize<W>(response.body);
    }

    const std::shared_ptr<CRestClientData>& GetClientData() const noexcept { return m_clientData; }

private:
    template <class W>
    static std::optional<W> ReadFound(const std::optional<SRestAnswer>& response) {
        if (!response) return std::nullopt;
        return Read<W>(*response);
    }

    std::shared_ptr<CRestClientData> m_clientData;
    std::shared_ptr<http::CHttpRequestExecutor> m_executor;
};

}  // namespace agentclientlib::internal
