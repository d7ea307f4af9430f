#include "internal/AnswerGate.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <nlohmann/json.hpp>

#include "internal/CommonDataConv.h"
#include "internal/HexDigit.h"
#include "internal/Utf8.h"

namespace agentclientlib::internal {

namespace {

constexpr std::string_view kSecretFields[] = {"password", "secret", "secretAccessKey", "sharedKey"};

bool IsSecretField(std::string_view key) {
    return std::find(std::begin(kSecretFields), std::end(kSecretFields), key) != std::end(kSecretFields);
}

// ---- the forms a peer may write a secret back in ------------------------------------

// How a JSON writer may escape a string's content.
struct SEscapeStyle {
    bool asciiOnly;    // every byte above 0x7F as \uXXXX (Python's default, among others)
    bool upperHex;     // \u00E9 rather than \u00e9
    bool escapeSlash;  // "/" as "\/"
};

constexpr SEscapeStyle kEscapeStyles[] = {
    {false, false, false}, {false, false, true}, {true, false, false},
    {true, false, true},   {true, true, false},  {true, true, true},
};

void AppendUnicodeEscape(std::string& out, std::uint32_t unit, bool upper) {
    const char* digits = upper ? kHexDigitsUpper : kHexDigitsLower;
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

// The content of the JSON string that holds `text`, without its quotes.
std::string EscapeJson(std::string_view text, const SEscapeStyle& style) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '/':
                out += style.escapeSlash ? "\\/" : "/";
                break;
            default:
                if (byte < 0x20) {
                    AppendUnicodeEscape(out, byte, style.upperHex);
                } else if (byte >= 0x80 && style.asciiOnly) {
                    std::uint32_t code = 0;
                    const std::size_t length = DecodeUtf8(text, i, code);
                    if (length == 0) {
                        out += c;
                        break;
                    }
                    if (code >= 0x10000) {
                        code -= 0x10000;
                        AppendUnicodeEscape(out, 0xD800 + (code >> 10), style.upperHex);
                        AppendUnicodeEscape(out, 0xDC00 + (code & 0x3FF), style.upperHex);
                    } else {
                        AppendUnicodeEscape(out, code, style.upperHex);
                    }
                    i += length;
                    continue;
                } else {
                    out += c;
                }
        }
        ++i;
    }
    return out;
}

// Percent-encoded as the request targets are, or with lower-case hex digits.
std::string PercentEncode(const std::string& text, bool upperHex) {
    std::string out = CCommonDataConv::EncodeUri(text);
    if (!upperHex)
        for (std::size_t at = out.find('%'); at != std::string::npos; at = out.find('%', at + 1))
            for (std::size_t k = at + 1; k < at + 3 && k < out.size(); ++k)
                if (out[k] >= 'A' && out[k] <= 'F') out[k] = static_cast<char>(out[k] - 'A' + 'a');
    return out;
}

// Quoting a text inside another JSON text escapes it once more, so a secret quoted n times
// stands escaped n times over; a form longer than the answer cannot stand in it.
constexpr int kMaxQuotingDepth = 8;

std::vector<std::string> FormsOf(const std::vector<std::string>& secrets, std::size_t answerSize) {
    std::vector<std::string> forms;
    const auto add = [&](std::string form) {
        if (form.empty() || form.size() > answerSize) return false;
        if (std::find(forms.begin(), forms.end(), form) != forms.end()) return false;
        forms.push_back(std::move(form));
        return true;
    };
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        add(secret);
        add(PercentEncode(secret, true));
        add(PercentEncode(secret, false));
        std::vector<std::string> level{secret};
        for (int depth = 0; depth < kMaxQuotingDepth && !level.empty(); ++depth) {
            std::vector<std::string> next;
            for (const std::string& form : level)
                for (const SEscapeStyle& style : kEscapeStyles) {
                    std::string escaped = EscapeJson(form, style);
                    if (escaped != form && add(escaped)) next.push_back(std::move(escaped));
                }
            level = std::move(next);
        }
    }
    // The longest first: a form escaped more times holds the less escaped ones.
    std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return forms;
}

// ---- blotting a text ----------------------------------------------------------------

bool ReplaceAll(std::string& text, std::string_view what) {
    bool replaced = false;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + kSecretBlot.size())) {
        text.replace(at, what.size(), kSecretBlot);
        replaced = true;
    }
    return replaced;
}

std::size_t BackslashesBefore(const std::string& text, std::size_t at, std::size_t from) {
    std::size_t count = 0;
    while (at > from && text[at - 1] == '\\') {
        --at;
        ++count;
    }
    return count;
}

std::size_t SkipSpaces(const std::string& text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at;
}

// Where the value of a secret field begins when `key` at `at` is such a field's key in a
// JSON text written out inside a text ("password":"..., \"password\":\"...); npos otherwise.
// `depth` is how many times the value's quotes are escaped.
std::size_t SecretValueStart(const std::string& text, std::size_t at, std::size_t keySize, unsigned& depth) {
    if (at == 0 || text[at - 1] != '"') return std::string::npos;
    std::size_t i = at + keySize;
    while (i < text.size() && text[i] == '\\') ++i;
    if (i >= text.size() || text[i] != '"') return std::string::npos;
    i = SkipSpaces(text, i + 1);
    if (i >= text.size() || text[i] != ':') return std::string::npos;
    i = SkipSpaces(text, i + 1);
    std::size_t run = 0;
    while (i < text.size() && text[i] == '\\') {
        ++run;
        ++i;
    }
    if (i >= text.size() || text[i] != '"') return std::string::npos;
    // A quote escaped d times is preceded by 2^d - 1 backslashes.
    depth = 0;
    while (depth < 16 && (std::size_t{1} << depth) - 1 < run) ++depth;
    if ((std::size_t{1} << depth) - 1 != run) return std::string::npos;
    return i + 1;
}

// The value's closing quote: at depth d it follows a run of backslashes whose count leaves
// 2^d - 1 modulo 2^(d+1) (escaped quotes and backslashes of the value leave other counts).
std::size_t SecretValueEnd(const std::string& text, std::size_t from, unsigned depth) {
    const std::size_t modulus = std::size_t{1} << (depth + 1);
    const std::size_t closing = (std::size_t{1} << depth) - 1;
    for (std::size_t at = text.find('"', from); at != std::string::npos; at = text.find('"', at + 1)) {
        const std::size_t run = BackslashesBefore(text, at, from);
        if (run % modulus == closing) return at - closing;
    }
    return text.size();
}

bool BlotSecretFieldsInText(std::string& text) {
    bool blotted = false;
    for (const std::string_view key : kSecretFields) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            unsigned depth = 0;
            const std::size_t start = SecretValueStart(text, at, key.size(), depth);
            if (start == std::string::npos) continue;
            const std::size_t end = SecretValueEnd(text, start, depth);
            if (end == start || std::string_view(text).substr(start, end - start) == kSecretBlot) continue;
            text.replace(start, end - start, kSecretBlot);
            blotted = true;
        }
    }
    return blotted;
}

bool BlotText(std::string& text, const std::vector<std::string>& forms) {
    bool blotted = false;
    for (const std::string& form : forms) blotted |= ReplaceAll(text, form);
    blotted |= BlotSecretFieldsInText(text);
    return blotted;
}

using Json = nlohmann::ordered_json;

bool BlotJson(Json& value, const std::vector<std::string>& forms) {
    bool blotted = false;
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (IsSecretField(key) && member.is_string() && !member.get_ref<const std::string&>().empty() &&
                member.get_ref<const std::string&>() != kSecretBlot) {
                member = std::string(kSecretBlot);
                blotted = true;
            } else {
                blotted |= BlotJson(member, forms);
            }
        }
    } else if (value.is_array()) {
        for (auto& element : value) blotted |= BlotJson(element, forms);
    } else if (value.is_string()) {
        blotted |= BlotText(value.get_ref<std::string&>(), forms);
    }
    return blotted;
}

void CollectFrom(const nlohmann::json& value, std::vector<std::string>& secrets) {
    if (value.is_array()) {
        for (const auto& element : value) CollectFrom(element, secrets);
    } else if (value.is_object()) {
        for (const auto& [key, field] : value.items()) {
            if (IsSecretField(key) && field.is_string() && !field.get_ref<const std::string&>().empty())
                secrets.push_back(field.get<std::string>());
            else
                CollectFrom(field, secrets);
        }
    }
}

}  // namespace

void CollectSecretFields(std::string_view json, std::vector<std::string>& secrets) {
    const auto value = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!value.is_discarded()) CollectFrom(value, secrets);
}

std::string BlotAnswer(const std::string& body, const std::vector<std::string>& secrets) {
    if (body.empty()) return body;
    const std::vector<std::string> forms = FormsOf(secrets, body.size());
    Json json = Json::parse(body, nullptr, false);
    if (!json.is_discarded()) {
        if (!BlotJson(json, forms)) return body;
        return json.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    std::string text = body;
    BlotText(text, forms);
    return text;
}

}  // namespace agentclientlib::internal
