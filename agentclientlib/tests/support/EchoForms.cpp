/*
 * Rewrites a text into escaped or re-encoded forms: JSON string content, Windows-1252 bytes, %XX
 * and %uXXXX escapes, HTML named and numeric references, backslash escapes of several kinds, regex
 * quoting, percent-encoding and mojibake. Most functions split UTF-8 text into code points with
 * CodePoints, pick a rule for each point, and write the result back through Utf8, Formatted or
 * Utf16Escapes. ByteJsonContent, Percent, Html, RegexQuoted and Mojibake work on raw bytes
 * instead. No state is shared beyond constant tables, so calls can come in any order.
 */
#include "support/EchoForms.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

namespace agentclientlib::testing {

namespace {

// A JSON string's content written byte by byte: quotes, backslashes and control characters
// escaped, every other byte as it is.
std::string ByteJsonContent(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// The characters Windows-1252 writes at 0x80-0x9F (0: none).
constexpr std::uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The characters of a UTF-8 text.
std::vector<std::uint32_t> CodePoints(std::string_view text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte, and 0x7F >> length keeps its payload bits. For C3
        // A9 the length is 2 and 0xC3 & 0x1F is 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(code);
        i += length;
    }
    return points;
}

// Writes one code point in one to four bytes chosen by its range, so 0xE9 gives C3 A9.
std::string Utf8(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// The letter of a byte 0x80-0x9F in Windows-1252, in UTF-8; a byte it leaves free as the C1
// control of that number, as most readers of Windows-1252 take it.
std::string Windows1252Letter(unsigned char byte) {
    // byte - 0x80 indexes the 32 entries, so byte must lie in 0x80-0x9F.
    const std::uint16_t letter = kHigh[byte - 0x80];
    return Utf8(letter != 0 ? letter : byte);
}

std::string Formatted(const char* format, std::uint32_t code) {
    // snprintf cuts any output longer than 15 characters.
    char text[16];
    std::snprintf(text, sizeof(text), format, code);
    return text;
}

// The character as escapes of its UTF-16 units, each written by `format`: a surrogate pair
// beyond the first plane.
std::string Utf16Escapes(const char* format, std::uint32_t code) {
    // Beyond 0xFFFF the point splits into two units: 0x1F600 minus 0x10000 is 0xF600, which gives
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (code < 0x10000) return Formatted(format, code);
    return Formatted(format, 0xD800 + ((code - 0x10000) >> 10)) +
           Formatted(format, 0xDC00 + ((code - 0x10000) & 0x3FF));
}

}  // namespace

// Each pass writes text as a JSON string and strips the outer quotes, so times counts escape
// levels: a"b gives a\"b after one pass and a\\\"b after two. nlohmann's dump throws type_error on
// invalid UTF-8, and that pass then falls back to ByteJsonContent.
std::string JsonContent(std::string text, int times) {
    for (int i = 0; i < times; ++i) {
        const nlohmann::json value = text;
        std::string quoted;
        try {
            quoted = value.dump();
        } catch (const nlohmann::json::type_error&) {
            text = ByteJsonContent(text);
            continue;
        }
        text = quoted.substr(1, quoted.size() - 2);
    }
    return text;
}

// ASCII and 0xA0-0xFF become one byte each, points found in kHigh become 0x80 plus their index,
// and any other point stays as UTF-8.
std::string Windows1252(std::string_view text) {
    std::string out;
    for (const std::uint32_t code : CodePoints(text)) {
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out += static_cast<char>(code);
            continue;
        }
        const auto* found = std::find(std::begin(kHigh), std::end(kHigh), code);
        if (code != 0 && found != std::end(kHigh))
            out += static_cast<char>(0x80 + (found - std::begin(kHigh)));
        else
            out += Utf8(code);
    }
    return out;
}

// Letters, digits and @*_+-./ stay as they are. Other points below 0x100 become %XX and larger
// ones %uXXXX for each UTF-16 unit, with "%%" as a literal percent, so 0xE9 gives %E9.
std::string JsEscape(std::string_view text) {
    std::string out;
    for (const std::uint32_t code : CodePoints(text)) {
        const bool kept =
            (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
            (code < 0x80 && std::string_view("@*_+-./").find(static_cast<char>(code)) != std::string_view::npos);
        if (kept) {
            out += static_cast<char>(code);
        } else if (code < 0x100) {
            out += Formatted("%%%02X", code);
        } else {
            out += Utf16Escapes("%%u%04X", code);
        }
    }
    return out;
}

std::string HtmlNamed(std::string_view text) {
    struct SName {
        std::uint32_t code;
        const char* name;
    };
    static constexpr SName kNames[] = {
        {'"', "&QUOT"},
        {'&', "&AMP"},
        {'<', "&LT"},
        {'>', "&GT"},
        {'\'', "&apos;"},
        {0xE4, "&auml;"},
        {0xF6, "&ouml;"},
        {0xFC, "&uuml;"},
        {0xE9, "&eacute;"},
        {0xDF, "&szlig;"},
        {0x20AC, "&euro;"},
        {0x153, "&oelig;"},
        {0xE0, "&agrave;"},
        {0xA0, "&nbsp;"},
        {0xC4, "&Auml;"},
        // The letters of mojibake.
        {0xC3, "&Atilde;"},
        {0xA4, "&curren;"},
        {0xC2, "&Acirc;"},
        {0xE2, "&acirc;"},
        {0xC5, "&Aring;"},
        {0xF0, "&eth;"},
        {0xA9, "&copy;"},
        {0xB6, "&para;"},
        {0xBC, "&frac14;"},
        {0xAC, "&not;"},
        {0x178, "&Yuml;"},
        {0x2DC, "&tilde;"},
        {0x201A, "&sbquo;"},
        {0x201C, "&ldquo;"},
    };
    std::string out;
    // A linear search takes the first entry with this code point; points without an entry are
    // written back as UTF-8.
    for (const std::uint32_t code : CodePoints(text)) {
        const auto* found =
            std::find_if(std::begin(kNames), std::end(kNames), [&](const SName& n) { return n.code == code; });
        out += found != std::end(kNames) ? std::string(found->name) : Utf8(code);
    }
    return out;
}

std::string PythonRepr(std::string_view text) {
    std::string out;
    for (const std::uint32_t code : CodePoints(text)) {
        if (code == '\\' || code == '\'') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code == '\n') {
            out += "\\n";
        } else if (code >= 0x20 && code < 0x7F) {
            out += static_cast<char>(code);
        } else if (code < 0x100) {
            out += Formatted("\\x%02x", code);
        } else if (code < 0x10000) {
            out += Formatted("\\u%04x", code);
        } else {
            out += Formatted("\\U%08x", code);
        }
    }
    return out;
}

std::string JsCodePoints(std::string_view text) {
    std::string out;
    for (const std::uint32_t code : CodePoints(text)) out += code < 0x80 ? Utf8(code) : Formatted("\\u{%x}", code);
    return out;
}

// Works on bytes, so each byte of a UTF-8 character is encoded alone: C3 A9 gives %C3%A9. kept is
// tested before the space rule, so a space listed in kept stays a space; otherwise blank replaces
// it.
std::string Percent(std::string_view text, std::string_view kept, std::string_view blank) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved || kept.find(ch) != std::string_view::npos) {
            out += ch;
        } else if (c == ' ') {
            out += blank;
        } else {
            out += {'%', kHex[c >> 4], kHex[c & 0xF]};
        }
    }
    return out;
}

// With numeric set, the five characters become decimal references of their byte values, '<' giving
// &#60;. Otherwise they become named ones, with apostrophe written in place of '.
std::string Html(std::string_view text, bool numeric, std::string_view apostrophe) {
    std::string out;
    for (const char c : text) {
        if (numeric && std::string_view("\"&<>'").find(c) != std::string_view::npos) {
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            continue;
        }
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += apostrophe;
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string JavaProperties(std::string_view text) {
    std::string out;
    for (const std::uint32_t code : CodePoints(text)) {
        if (code < 0x80 && std::string_view("\\:=#! ").find(static_cast<char>(code)) != std::string_view::npos) {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code == '\t' || code == '\n' || code == '\r' || code == '\f') {
            out += code == '\t' ? "\\t" : code == '\n' ? "\\n" : code == '\r' ? "\\r" : "\\f";
        } else if (code < 0x20 || code > 0x7E) {
            out += Utf16Escapes("\\u%04X", code);
        } else {
            out += static_cast<char>(code);
        }
    }
    return out;
}

// Works byte by byte: a backslash goes before every listed metacharacter and whitespace character,
// and other bytes pass, non-ASCII ones included.
std::string RegexQuoted(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view("()[]{}?*+-|^$\\.&~# \t\n\r\v\f").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Each byte is read as one character and written as UTF-8. With latin1 the byte is the code point,
// so C3 A9 becomes C3 83 C2 A9; without it, 0x80-0x9F go through Windows1252Letter.
std::string Mojibake(std::string_view text, bool latin1) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Windows-1252 and ISO-8859-1 differ only at 0x80-0x9F.
        out += latin1 || byte < 0x80 || byte > 0x9F ? Utf8(byte) : Windows1252Letter(byte);
    }
    return out;
}

// ASCII goes through Html with its default options; other points become references of their UTF-16
// units, so 0x1F600 gives &#55357;&#56832; in decimal.
std::string HtmlUtf16(std::string_view text, bool hex) {
    std::string out;
    for (const std::uint32_t code : CodePoints(text)) {
        if (code < 0x80)
            out += Html(Utf8(code));
        else
            out += Utf16Escapes(hex ? "&#x%X;" : "&#%u;", code);
    }
    return out;
}

std::string AsciiJson(const std::string& text) {
    std::string out;
    for (const std::uint32_t code : CodePoints(JsonContent(text))) {
        out += code < 0x80 ? std::string(1, static_cast<char>(code)) : Utf16Escapes("\\u%04x", code);
    }
    return out;
}

}  // namespace agentclientlib::testing
