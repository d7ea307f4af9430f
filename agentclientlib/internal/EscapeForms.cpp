#include "internal/EscapeForms.h"

#include "internal/HexDigit.h"

namespace agentclientlib::internal {

namespace {

using EKind = SEscape::EKind;

SEscape Need() { return SEscape{EKind::Prefix}; }
SEscape None() { return SEscape{EKind::Invalid}; }

// A complete escape of `length` characters standing for `code`, written as UTF-8. Surrogates
// are written as their three bytes, so that a pair escaped as two \u escapes can be joined
// once both are read.
SEscape Character(std::size_t length, std::uint32_t code) {
    SEscape escape{EKind::Complete, static_cast<std::uint8_t>(length)};
    unsigned char* out = escape.bytes;
    if (code < 0x80) {
        out[0] = static_cast<unsigned char>(code);
        escape.count = 1;
    } else if (code < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        escape.count = 2;
    } else if (code < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        escape.count = 3;
    } else {
        out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        escape.count = 4;
    }
    return escape;
}

// `digits` hexadecimal digits from text[from] make the escape.
SEscape HexDigits(const unsigned char* text, std::size_t size, std::size_t from, std::size_t digits) {
    std::uint32_t code = 0;
    for (std::size_t i = from; i < from + digits; ++i) {
        if (i >= size) return Need();
        const int value = HexDigitValue(text[i]);
        if (value < 0) return None();
        code = code * 16 + static_cast<std::uint32_t>(value);
    }
    return Character(from + digits, code);
}

// "&#" then 1-7 decimal or "x" and 1-6 hexadecimal digits, then ";": a character other than
// NUL and the surrogates.
SEscape NumericReference(const unsigned char* text, std::size_t size) {
    std::size_t at = 2;
    if (at >= size) return Need();
    const bool hex = text[at] == 'x' || text[at] == 'X';
    if (hex) ++at;
    const std::size_t first = at;
    const std::size_t maxDigits = hex ? 6 : 7;
    std::uint32_t code = 0;
    for (;; ++at) {
        if (at >= size) return Need();
        const int value = hex ? HexDigitValue(text[at]) : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
        if (value < 0) break;
        if (at - first == maxDigits) return None();
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    }
    if (at == first || text[at] != ';') return None();
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return None();
    return Character(at + 1, code);
}

SEscape NamedReference(const unsigned char* text, std::size_t size) {
    struct SName {
        std::string_view name;  // after '&'
        char character;
    };
    static constexpr SName kNames[] = {{"quot;", '"'}, {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"apos;", '\''}};
    bool mayFollow = false;
    for (const SName& entry : kNames) {
        std::size_t k = 0;
        while (k < entry.name.size() && 1 + k < size && text[1 + k] == static_cast<unsigned char>(entry.name[k])) ++k;
        if (k == entry.name.size()) return Character(1 + k, static_cast<unsigned char>(entry.character));
        if (1 + k == size) mayFollow = true;
    }
    return mayFollow ? Need() : None();
}

}  // namespace

SEscape ReadEscape(const unsigned char* text, std::size_t size, unsigned families) noexcept {
    switch (text[0]) {
        case '\\':
            if ((families & kBackslashEscapes) == 0) return None();
            if (size < 2) return Need();
            switch (text[1]) {
                case '"':
                case '\\':
                case '/':
                case '\'':
                    return Character(2, text[1]);
                case 'b':
                    return Character(2, '\b');
                case 'f':
                    return Character(2, '\f');
                case 'n':
                    return Character(2, '\n');
                case 'r':
                    return Character(2, '\r');
                case 't':
                    return Character(2, '\t');
                case 'u':
                    return HexDigits(text, size, 2, 4);
                case 'x':
                    return HexDigits(text, size, 2, 2);
                default:
                    return None();
            }
        case '%':
            if ((families & kPercentEscapes) == 0) return None();
            if (size < 2) return Need();
            if (text[1] == 'u' || text[1] == 'U') return HexDigits(text, size, 2, 4);
            return HexDigits(text, size, 1, 2);
        case '&':
            if ((families & kHtmlReferences) == 0) return None();
            if (size < 2) return Need();
            return text[1] == '#' ? NumericReference(text, size) : NamedReference(text, size);
        default:
            return None();
    }
}

std::string DecodeEscapes(std::string_view text, unsigned families) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (BeginsEscape(bytes[i])) {
            const SEscape escape = ReadEscape(bytes + i, text.size() - i, families);
            if (escape.kind == EKind::Complete) {
                out.append(reinterpret_cast<const char*>(escape.bytes), escape.count);
                i += escape.length;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace agentclientlib::internal
