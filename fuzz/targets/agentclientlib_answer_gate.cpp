// The answer gate's promise: whatever encoding of a secret a peer writes into an answer, no run
// of 8 characters of it survives the gate; and a JSON answer stays JSON with its error type.
//
// An input is a secret (8 to 40 characters of an alphabet with the characters encoders treat
// specially, letters beyond ASCII among them), a chain of up to five encodings (JSON escapes in
// several writers' styles, Python's and JavaScript's escapes of letters beyond ASCII, a
// backslash before any character that has no escape of its own as regular expressions and
// Java's Properties quote them, percent-encoding in its variants and in Windows-1252,
// JavaScript's escape(), HTML references by number (UTF-16 halves among them), by name and by
// legacy name without ';'; each encoding maybe of the text in mojibake, its UTF-8 read as
// Windows-1252 or ISO-8859-1), and the text around the encoded secret; the whole may be a JSON
// error object, and may be written in Windows-1252. The encoders here are written apart from
// the gate's decoder, so that the gate is checked against what encoders write, not against
// itself. The text around the secret holds no character that begins an escape (so it cannot
// change how the secret decodes) and is kept apart from it by blanks. A text is written in
// Windows-1252 only when Windows-1252 has all the characters of the secret and of what the
// encodings made of it, as a server writing it could not write the others.
//
// Whatever each prefix of the chain made of any run of 8 characters of the secret must be gone
// from the gate's output. A JSON answer stays JSON with its type: the gate keeps the structure,
// the member names and the type, and writes the answer as text only where a run of 8 characters
// of a secret stands on them, which it cannot here (the alphabet has no ',', '{' or 'e'). And it
// reads answers this small through within its bounds: failing closed would blot the type.

#include <algorithm>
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

// The length of the UTF-8 sequence of a character at text[i], with its code point; 0 for a
// byte that begins none (the text around the secret holds any bytes).
std::size_t SequenceAt(std::string_view text, std::size_t i, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return 0;
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

// The code points of a text (the secret's, valid UTF-8 by construction).
std::vector<std::uint32_t> CodePoints(std::string_view text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = SequenceAt(text, i, code);
        points.push_back(length == 0 ? static_cast<unsigned char>(text[i]) : code);
        i += length == 0 ? 1 : length;
    }
    return points;
}

void AppendUnicode(std::string& out, std::uint32_t unit, bool upper) {
    const char* digits = upper ? kHexUpper : kHexLower;
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

void AppendFormatted(std::string& out, const char* format, std::uint32_t code) {
    char text[16];
    const int written = std::snprintf(text, sizeof(text), format, code);
    out.append(text, static_cast<std::size_t>(written));
}

// The characters Windows-1252 writes at 0x80-0x9F (0: none).
constexpr std::uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte Windows-1252 writes a character as; -1 for none.
int Windows1252Byte(std::uint32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
    for (int i = 0; i < 32; ++i)
        if (code != 0 && kHigh[i] == code) return 0x80 + i;
    return -1;
}

// The text in Windows-1252: a character it has no byte for, and a byte that is no UTF-8, left
// as they are.
std::string Windows1252(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = SequenceAt(text, i, code);
        const int byte = length == 0 ? -1 : Windows1252Byte(code);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            out.append(text, i, std::max<std::size_t>(length, 1));
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

// A server writing Windows-1252 cannot write a character it has no byte for: the secret is
// written in it only when it has none such (and then every run of it is too).
bool gWindows1252 = false;

bool InWindows1252(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = SequenceAt(text, i, code);
        if (length == 0 || Windows1252Byte(code) < 0) return false;
        i += length;
    }
    return true;
}

// Mojibake: the text's bytes read as the letters of Windows-1252 (the bytes it leaves free as
// the C1 controls of their numbers) or of ISO-8859-1, written again in UTF-8.
std::string Mojibake(const std::string& text, bool latin1) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const std::uint32_t letter = byte >= 0x80 && byte < 0xA0 && !latin1 ? kHigh[byte - 0x80] : 0;
        const std::uint32_t code = letter != 0 ? letter : byte;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// The HTML names of the letters beyond ASCII of the alphabet (all but "euro" legacy names, which
// may stand without ';').
const char* HtmlName(std::uint32_t code) {
    switch (code) {
        case 0xE9:
            return "&eacute;";
        case 0xE4:
            return "&auml;";
        case 0x20AC:
            return "&euro;";
        case 0xA0:
            return "&nbsp;";
        default:
            return nullptr;
    }
}

// Whether the encoding of `kind` and `style` writes the text in mojibake first, and of which
// character set.
bool InMojibake(std::uint8_t kind, std::uint8_t style) {
    return kind == 0 ? (style & 128) != 0 : kind == 1 ? (style & 32) != 0 : (style & 64) != 0;
}
bool MojibakeOfLatin1(std::uint8_t kind, std::uint8_t style) {
    return kind == 1 ? (style & 64) != 0 : kind == 2 && (style & 128) != 0;
}

// One encoding: `kind` picks the family, `style` its variant; `windows1252`: whether the text
// may be written in Windows-1252.
std::string Encode(const std::string& text, std::uint8_t kind, std::uint8_t style, bool windows1252) {
    std::string out;
    switch (kind % 3) {
        case 0: {  // a JSON string's content
            const bool slash = style & 1, asciiOnly = style & 2, upper = style & 4, htmlSafe = style & 8;
            // Letters beyond ASCII as Python writes them (\xHH, \uHHHH, \UHHHHHHHH), or as
            // JavaScript's \u{H...}.
            const bool python = style & 16, codePoints = style & 32;
            // A backslash before every other character but a letter or digit, as a quoting of
            // regular expressions writes (Java's Properties does so for some of them).
            const bool identity = style & 64;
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
                } else if (identity && code < 0x80 && !Unreserved(static_cast<unsigned char>(code))) {
                    out += '\\';
                    out += static_cast<char>(code);
                } else if (code >= 0x80 && codePoints) {
                    AppendFormatted(out, upper ? "\\u{%X}" : "\\u{%x}", code);
                } else if (code >= 0x80 && python) {
                    AppendFormatted(out, code < 0x100 ? "\\x%02x" : code < 0x10000 ? "\\u%04x" : "\\U%08x", code);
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
            if (style & 8) {  // JavaScript's escape(): Latin-1 letters as %XX, the others as %uXXXX
                for (const std::uint32_t code : CodePoints(text)) {
                    if (code < 0x80 &&
                        (Unreserved(static_cast<unsigned char>(code)) ||
                         std::string_view("@*+/").find(static_cast<char>(code)) != std::string_view::npos))
                        out += static_cast<char>(code);
                    else if (code < 0x100)
                        AppendFormatted(out, "%%%02X", code);
                    else if (code < 0x10000)
                        AppendFormatted(out, "%%u%04X", code);
                    else {
                        AppendFormatted(out, "%%u%04X", 0xD800 + ((code - 0x10000) >> 10));
                        AppendFormatted(out, "%%u%04X", 0xDC00 + ((code - 0x10000) & 0x3FF));
                    }
                }
                return out;
            }
            // A form in Windows-1252: its bytes percent-encoded.
            const std::string bytes = style & 16 && windows1252 ? Windows1252(text) : text;
            for (const char ch : bytes) {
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
            // Letters by their names, and the special characters by the upper-case legacy names;
            // a writer of legacy names leaves out the ';' of every legacy name it writes.
            const bool names = style & 8, legacy = style & 16;
            // A character beyond the first plane as two references, one for each UTF-16 half,
            // as older Java escapers write it.
            const bool halves = style & 32;
            std::size_t i = 0;
            for (const std::uint32_t code : CodePoints(text)) {
                const std::size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
                const bool special = code == '"' || code == '&' || code == '<' || code == '>' || code == '\'';
                if (special && legacy && code != '\'') {
                    out += code == '"' ? "&QUOT" : code == '&' ? "&AMP" : code == '<' ? "&LT" : "&GT";
                } else if (names && HtmlName(code) != nullptr) {
                    std::string name = HtmlName(code);
                    if (legacy && code != 0x20AC) name.pop_back();
                    out += name;
                } else if (special && !numeric) {
                    out += code == '"'     ? "&quot;"
                           : code == '&'   ? "&amp;"
                           : code == '<'   ? "&lt;"
                           : code == '>'   ? "&gt;"
                           : apostropheHex ? "&#x27;"
                                           : "&#39;";
                } else if (special || (numeric && code >= 0x80)) {
                    const char* format = hex ? "&#x%X;" : "&#%u;";
                    if (halves && code >= 0x10000) {
                        AppendFormatted(out, format, 0xD800 + ((code - 0x10000) >> 10));
                        AppendFormatted(out, format, 0xDC00 + ((code - 0x10000) & 0x3FF));
                    } else {
                        AppendFormatted(out, format, code);
                    }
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
    // Whether the step may write its text in Windows-1252: decided on the whole secret, so
    // that each run of it is written as the whole is.
    bool windows1252 = false;
};

// The answer's character set: not an escape, the last step of a chain (the input's steps are
// kinds 0 to 2).
constexpr std::uint8_t kWindows1252 = 3;

// What an encoding step encodes: its text, maybe in mojibake first.
std::string StepInput(const std::string& text, const SStep& step) {
    return InMojibake(step.kind, step.style) ? Mojibake(text, MojibakeOfLatin1(step.kind, step.style)) : text;
}

std::string Step(const std::string& text, const SStep& step) {
    if (step.kind == kWindows1252) return Windows1252(text);
    return Encode(StepInput(text, step), step.kind, step.style, step.windows1252);
}

std::string EncodeChain(std::string text, const std::vector<SStep>& chain, std::size_t steps) {
    for (std::size_t i = 0; i < steps; ++i) text = Step(text, chain[i]);
    return text;
}

// The secret through the chain, deciding for each step on what it is given whether it may
// write it in Windows-1252 (its own steps are kinds 0 to 2).
std::string EncodeSecret(const std::string& secret, std::vector<SStep>& chain) {
    std::string text = secret;
    for (SStep& step : chain) {
        const std::string input = StepInput(text, step);
        step.windows1252 = gWindows1252 && InWindows1252(input);
        text = Encode(input, step.kind, step.style, step.windows1252);
    }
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
    for (std::size_t i = 0; i < shape % 5 && at + 1 < size; ++i, at += 2)
        chain.push_back({static_cast<std::uint8_t>(data[at] % 3), data[at + 1], false});
    // The answer: the text around it, or a JSON error object whose message is that text; and
    // maybe all in Windows-1252.
    const bool inJson = shape & 0x80;
    gWindows1252 = InWindows1252(secret);
    const std::string encoded = EncodeSecret(secret, chain);
    const bool windows1252 = shape & 0x40 && gWindows1252 && InWindows1252(encoded);
    const std::size_t rest = size - at;
    std::string text =
        Around(data + at, rest / 2) + " " + encoded + " " + Around(data + at + rest / 2, rest - rest / 2);
    std::string answer = text;
    if (inJson) {
        answer = nlohmann::json{{"type", "Refused"}, {"message", text}}.dump(-1, ' ', false,
                                                                             nlohmann::json::error_handler_t::replace);
        chain.push_back({0, 0, false});
    }
    if (windows1252) {
        answer = Windows1252(answer);
        chain.push_back({kWindows1252, 0, false});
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
    // (In Windows-1252 a JSON text with letters beyond ASCII is no JSON to begin with.)
    if (inJson && !nlohmann::json::parse(answer, nullptr, false).is_discarded()) {
        const auto parsed = nlohmann::json::parse(shown, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object() || parsed.value("type", "") != "Refused") std::abort();
    }
    return 0;
}
