#pragma once

// The ways a server writes a character of a text it quotes back: backslash escapes (JSON's in
// any writer's style, with the \' and \xHH of JavaScript and Python), percent-encoding (%HH in
// either case, %uHHHH) and HTML character references (&quot; &amp; &lt; &gt; &apos;, &#DDD;,
// &#xHHH;). The answer gate reads an answer through them to find secrets in any of their forms.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace agentclientlib::internal {

enum EEscapeFamily : unsigned {
    kBackslashEscapes = 1,
    kPercentEscapes = 2,
    kHtmlReferences = 4,
    kAllEscapes = kBackslashEscapes | kPercentEscapes | kHtmlReferences,
};

// Whether `c` can begin an escape of any family.
constexpr bool BeginsEscape(unsigned char c) noexcept { return c == '\\' || c == '%' || c == '&'; }

// The longest escape: "&#x10FFFF;" or "&#1114111;". No escape holds one of '\\', '%', '&' but
// as its first character (and "\\" as its second, which ends it).
inline constexpr std::size_t kMaxEscapeLength = 10;

struct SEscape {
    enum class EKind : std::uint8_t {
        Prefix,    // more characters may make an escape
        Invalid,   // no escape begins here
        Complete,  // an escape of `length` characters standing for `bytes`
    };
    EKind kind = EKind::Invalid;
    std::uint8_t length = 0;
    std::uint8_t count = 0;       // of bytes
    unsigned char bytes[4] = {};  // UTF-8; a UTF-16 surrogate from \uD83D as its three bytes
};

// Reads an escape a character at a time, as a stream of text goes by.
class CEscapeReader {
public:
    // Whether `c` begins an escape of `families`; if it does, the reader has read it.
    bool Begin(unsigned char c, unsigned families = kAllEscapes) noexcept;
    // The escape with the next character read.
    SEscape Next(unsigned char c) noexcept;

private:
    enum class EState : std::uint8_t { Backslash, Percent, Hex, Ampersand, Numeric, Decimal, HexNumber, Named };
    EState m_state = EState::Backslash;
    std::uint8_t m_length = 0;  // characters read
    std::uint8_t m_need = 0;    // hexadecimal digits still to come
    std::uint8_t m_digits = 0;  // of a numeric reference
    std::uint8_t m_names = 0;   // the named references still possible, one bit each
    bool m_byte = false;        // %HH and \xHH stand for a byte, the others for a character
    std::uint32_t m_code = 0;
};

// The text with every escape of `families` in it replaced by its character, once: an escape
// that the replacement forms with what follows is left as it is.
std::string DecodeEscapes(std::string_view text, unsigned families = kAllEscapes);

}  // namespace agentclientlib::internal
