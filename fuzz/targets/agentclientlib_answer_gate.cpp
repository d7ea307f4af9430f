// The answer gate's promise: whatever encoding of a secret a peer writes into an answer, no run
// of 8 characters of it survives the gate; and a JSON answer stays JSON with its error type.
//
// An input is a secret (8 to 40 characters of an alphabet with the characters encoders treat
// specially, letters beyond ASCII among them), a chain of up to five encodings (JSON escapes
// in several writers' styles, percent-encoding in its variants, HTML references), and the text
// around the encoded secret. The encoders here are written apart from the gate's decoder, so
// that the gate is checked against what encoders write, not against itself. The text around it
// holds no character that begins an escape (so it cannot change how the secret decodes) and
// is kept apart from it by blanks. Whatever each prefix of the chain made of any run of 8
// characters of the secret must be gone from the gate's output.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/AnswerGate.h"

namespace {

// Secrets are made of these characters (none is '*', which the blot itself is made of).
const char* const kAlphabet[] = {
    "a",
    "b",
    "c",
    "x",
    "Y",
    "Z",
    "0",
    "1",
    "9",
    "\"",
    "\\",
    "/",
    "%",
    "&",
    "+",
    " ",
    "<",
    ">",
    "'",
    "(",
    ")",
    "!",
    "@",
    "#",
    ";",
    ":",
    "=",
    "?",
    "-",
    "_",
    ".",
    "~",
    "u",
    "n",
    "t",
    "A",
    "F",
    "2",
    "5",
    "q",
    "\t",
    "\n",
    "\xC3\xA9",
    "\xC3\xA4",
    "\xE2\x82\xAC",
    "\xF0\x9F\x98\x80",
    "\xC2\xA0",
    "$",
};
constexpr std::size_t kAlphabetSize = sizeof(kAlphabet) / sizeof(kAlphabet[0]);

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";

bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// The code points of a UTF-8 text (valid by construction here).
std::vector<std::uint32_t> CodePoints(std::string_view text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(code);
        i += length;
    }
    return points;
}

void AppendUnicode(std::string& out, std::uint32_t unit, bool upper) {
    const char* digits = upper ? kHexUpper : kHexLower;
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

// One encoding: `kind` picks the family, `style` its variant.
std::string Encode(const std::string& text, std::uint8_t kind, std::uint8_t style) {
    std::string out;
    switch (kind % 3) {
        case 0: {  // a JSON string's content
            const bool slash = style & 1, asciiOnly = style & 2, upper = style & 4, htmlSafe = style & 8;
            std::size_t i = 0;
            for (const std::uint32_t code : CodePoints(text)) {
                const std::size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
                if (code == '"' || code == '\\') {
                    out += '\\';
                    out += static_cast<char>(code);
                } else if (code == '\n') {
                    out += "\\n";
                } else if (code == '\t') {
                    out += "\\t";
                } else if (code == '/' && slash) {
                    out += "\\/";
                } else if (htmlSafe && (code == '&' || code == '<' || code == '>' || code == '\'' || code == '+')) {
                    AppendUnicode(out, code, upper);  // as Go and .NET write them
                } else if (code >= 0x80 && asciiOnly) {
                    if (code >= 0x10000) {
                        AppendUnicode(out, 0xD800 + ((code - 0x10000) >> 10), upper);
                        AppendUnicode(out, 0xDC00 + ((code - 0x10000) & 0x3FF), upper);
                    } else {
                        AppendUnicode(out, code, upper);
                    }
                } else {
                    out.append(text, i, length);
                }
                i += length;
            }
            return out;
        }
        case 1: {  // percent-encoding
            const bool upper = !(style & 1), plus = style & 2, keepReserved = style & 4;
            const char* digits = upper ? kHexUpper : kHexLower;
            for (const char ch : text) {
                const auto c = static_cast<unsigned char>(ch);
                if (Unreserved(c) || (keepReserved && std::string_view("!'()*/:").find(ch) != std::string_view::npos)) {
                    out += ch;
                } else if (c == ' ' && plus) {
                    out += '+';
                } else {
                    out += {'%', digits[c >> 4], digits[c & 0xF]};
                }
            }
            return out;
        }
        default: {  // HTML
            const bool numeric = style & 1, hex = style & 2, apostropheHex = style & 4;
            std::size_t i = 0;
            for (const std::uint32_t code : CodePoints(text)) {
                const std::size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
                const bool special = code == '"' || code == '&' || code == '<' || code == '>' || code == '\'';
                if (special && !numeric) {
                    out += code == '"'     ? "&quot;"
                           : code == '&'   ? "&amp;"
                           : code == '<'   ? "&lt;"
                           : code == '>'   ? "&gt;"
                           : apostropheHex ? "&#x27;"
                                           : "&#39;";
                } else if (special || (numeric && code >= 0x80)) {
                    char number[16];
                    const int written = std::snprintf(number, sizeof(number), hex ? "&#x%X;" : "&#%u;", code);
                    out.append(number, static_cast<std::size_t>(written));
                } else {
                    out.append(text, i, length);
                }
                i += length;
            }
            return out;
        }
    }
}

struct SStep {
    std::uint8_t kind;
    std::uint8_t style;
};

std::string EncodeChain(std::string text, const std::vector<SStep>& chain, std::size_t steps) {
    for (std::size_t i = 0; i < steps; ++i) text = Encode(text, chain[i].kind, chain[i].style);
    return text;
}

// The text around the secret: the input's bytes, none of which begins an escape or is '*'.
std::string Around(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\\' || c == '%' || c == '&' || c == '*') c = '.';
        text += c;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::size_t at = 0;
    const std::size_t secretLength = 8 + data[at++] % 33;
    std::string secret;
    std::size_t characters = 0;
    for (; characters < secretLength && at < size; ++characters) secret += kAlphabet[data[at++] % kAlphabetSize];
    if (characters < 8 || at >= size) return 0;
    const std::uint8_t shape = data[at++];
    std::vector<SStep> chain;
    for (std::size_t i = 0; i < shape % 5 && at + 1 < size; ++i, at += 2) chain.push_back({data[at], data[at + 1]});
    // The answer: the text around it, or a JSON error object whose message is that text.
    const bool inJson = shape & 0x80;
    const std::size_t rest = size - at;
    std::string text = Around(data + at, rest / 2) + " " + EncodeChain(secret, chain, chain.size()) + " " +
                       Around(data + at + rest / 2, rest - rest / 2);
    std::string answer = text;
    if (inJson) {
        answer = nlohmann::json{{"type", "Refused"}, {"message", text}}.dump(-1, ' ', false,
                                                                             nlohmann::json::error_handler_t::replace);
        chain.push_back({0, 0});
    }

    const std::string shown = agentclientlib::internal::BlotAnswer(answer, {secret});

    const std::vector<std::uint32_t> points = CodePoints(secret);
    std::vector<std::size_t> starts;  // byte offset of each character
    for (std::size_t i = 0, offset = 0; i < points.size(); ++i) {
        starts.push_back(offset);
        const std::uint32_t code = points[i];
        offset += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    starts.push_back(secret.size());
    for (std::size_t first = 0; first + 8 <= points.size(); ++first) {
        const std::string run = secret.substr(starts[first], starts[first + 8] - starts[first]);
        for (std::size_t steps = 0; steps <= chain.size(); ++steps) {
            if (shown.find(EncodeChain(run, chain, steps)) != std::string::npos) std::abort();
        }
    }
    if (inJson) {
        const auto parsed = nlohmann::json::parse(shown, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object() || parsed.value("type", "") != "Refused") std::abort();
    }
    return 0;
}
