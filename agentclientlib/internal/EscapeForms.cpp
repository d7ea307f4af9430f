/*
 * Recognises backslash, percent and HTML escapes one character at a time and turns each into the
 * bytes it stands for. CEscapeReader is a small state machine. Begin takes the first character and
 * sets the state. Each later Next call returns Prefix while more characters are needed, Invalid
 * once no escape can form, or Complete with the bytes and the escape's length. ReadEscape drives
 * one reader over a buffer, and DecodeEscapes walks a text, replacing each complete escape and
 * copying every other byte as it is.
 */
#include "internal/EscapeForms.h"

#include "internal/HexDigit.h"

namespace agentclientlib::internal {

namespace {

using EKind = SEscape::EKind;

// Neither carries bytes or a length; callers only test their kind.
constexpr SEscape kPrefix{EKind::Prefix};
constexpr SEscape kInvalid{EKind::Invalid};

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

SEscape Byte(std::size_t length, std::uint32_t code) {
    SEscape escape{EKind::Complete, static_cast<std::uint8_t>(length), 1};
    escape.bytes[0] = static_cast<unsigned char>(code);
    return escape;
}

// The named references, after their '&'.
struct SName {
    std::string_view name;
    char character;
};
constexpr SName kNames[] = {{"quot;", '"'}, {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"apos;", '\''}};
// One bit per entry of kNames, all set: five names give 0x1F.
constexpr std::uint8_t kAllNames = (1u << (sizeof(kNames) / sizeof(kNames[0]))) - 1;

bool IsDecimal(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool CEscapeReader::Begin(unsigned char c, unsigned families) noexcept {
    // The length and code are reset for each new escape. The state is set even when the family is
    // not asked for, but ReadEscape then stops without calling Next.
    m_length = 1;
    m_code = 0;
    switch (c) {
        case '\\':
            m_state = EState::Backslash;
            return (families & kBackslashEscapes) != 0;
        case '%':
            m_state = EState::Percent;
            return (families & kPercentEscapes) != 0;
        case '&':
            m_state = EState::Ampersand;
            return (families & kHtmlReferences) != 0;
        default:
            return false;
    }
}

SEscape CEscapeReader::Next(unsigned char c) noexcept {
    // m_length includes the character being read, so a completed escape's length includes it.
    // After the backslash and 'n' it is 2.
    ++m_length;
    switch (m_state) {
        case EState::Backslash:
            switch (c) {
                case '"':
                case '\\':
                case '/':
                case '\'':
                    return Character(m_length, c);
                case 'b':
                    return Character(m_length, '\b');
                case 'f':
                    return Character(m_length, '\f');
                case 'n':
                    return Character(m_length, '\n');
                case 'r':
                    return Character(m_length, '\r');
                case 't':
                    return Character(m_length, '\t');
                case 'u':
                    m_state = EState::Hex;
                    m_need = 4;
                    m_byte = false;
                    return kPrefix;
                case 'x':
                    m_state = EState::Hex;
                    m_need = 2;
                    m_byte = true;
                    return kPrefix;
                default:
                    return kInvalid;
            }
        // The character after '%' is either the 'u' of %uHHHH or already the first of two hex
        // digits, so the fall-through reads it as one. Example %41: '4' leaves one digit needed,
        // then '1' completes Byte(3, 0x41).
        case EState::Percent: {
            m_state = EState::Hex;
            if (c == 'u' || c == 'U') {
                m_need = 4;
                m_byte = false;
                return kPrefix;
            }
            m_need = 2;
            m_byte = true;
            [[fallthrough]];
        }
        case EState::Hex: {
            const int value = HexDigitValue(c);
            if (value < 0) return kInvalid;
            m_code = m_code * 16 + static_cast<std::uint32_t>(value);
            if (--m_need != 0) return kPrefix;
            return m_byte ? Byte(m_length, m_code) : Character(m_length, m_code);
        }
        case EState::Ampersand:
            // &# begins a numeric reference; any other character is tried as the first of a name.
            if (c == '#') {
                m_state = EState::Numeric;
                return kPrefix;
            }
            m_state = EState::Named;
            m_names = kAllNames;
            [[fallthrough]];
        case EState::Named: {
            // The characters after '&' read so far, this one included.
            const std::size_t at = m_length - 2;
            // Each candidate still possible whose name has c at this place either completes,
            // returning at once, or stays in left. Example &lt;: 'l' leaves only lt;, 't' keeps
            // it, and ';' at index 2 completes with length 4.
            std::uint8_t left = 0;
            for (std::size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
                if ((m_names & (1u << i)) == 0 || kNames[i].name[at] != static_cast<char>(c)) continue;
                if (at + 1 == kNames[i].name.size())
                    return Character(m_length, static_cast<unsigned char>(kNames[i].character));
                left = static_cast<std::uint8_t>(left | (1u << i));
            }
            m_names = left;
            return left != 0 ? kPrefix : kInvalid;
        }
        case EState::Numeric:
            // m_code was already cleared by Begin, so both counters start at zero here.
            m_digits = 0;
            if (c == 'x' || c == 'X') {
                m_state = EState::HexNumber;
                return kPrefix;
            }
            m_state = EState::Decimal;
            [[fallthrough]];
        case EState::Decimal:
        case EState::HexNumber: {
            const bool hex = m_state == EState::HexNumber;
            if (c == ';') {
                // A character other than NUL and the surrogates.
                if (m_digits == 0 || m_code == 0 || m_code > 0x10FFFF || (m_code >= 0xD800 && m_code <= 0xDFFF))
                    return kInvalid;
                return Character(m_length, m_code);
            }
            const int value = hex ? HexDigitValue(c) : (IsDecimal(c) ? c - '0' : -1);
            // The cap of six hex or seven decimal digits keeps m_code within 32 bits and the whole
            // escape within kMaxEscapeLength; leading zeros count toward it.
            if (value < 0 || m_digits == (hex ? 6 : 7)) return kInvalid;
            ++m_digits;
            m_code = m_code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
            return kPrefix;
        }
    }
    // Reached only if m_state holds none of the listed states.
    return kInvalid;
}

namespace {

// What begins at text[0] within the `size` characters given: a whole escape, the beginning of
// one that the text cuts short, or none.
SEscape ReadEscape(const unsigned char* text, std::size_t size, unsigned families) noexcept {
    CEscapeReader reader;
    // An empty text, or a first character whose family is not asked for, begins nothing.
    if (size == 0 || !reader.Begin(text[0], families)) return kInvalid;
    for (std::size_t i = 1; i < size; ++i) {
        const SEscape escape = reader.Next(text[i]);
        if (escape.kind != EKind::Prefix) return escape;
    }
    // The text ended mid-escape; DecodeEscapes treats this like no escape and copies the first
    // byte.
    return kPrefix;
}

}  // namespace

std::string DecodeEscapes(std::string_view text, unsigned families) {
    std::string out;
    // Each escape is at least as long as the bytes it stands for, so the output never outgrows the
    // input and one reservation is enough.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (BeginsEscape(bytes[i])) {
            const SEscape escape = ReadEscape(bytes + i, text.size() - i, families);
            if (escape.kind == EKind::Complete) {
                out.append(reinterpret_cast<const char*>(escape.bytes), escape.count);
                // Skipping the escape's whole length means its output is not scanned again. A
                // doubled backslash before n yields one backslash and a literal n, and &amp;lt;
                // yields &lt;.
                i += escape.length;
                continue;
            }
        }
        // A byte that starts no complete escape is copied, and scanning resumes at the next byte.
        // So &&amp; yields &&.
        out += text[i++];
    }
    return out;
}

}  // namespace agentclientlib::internal
