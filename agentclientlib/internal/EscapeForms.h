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

// The longest escape: "&#x10FFFF;" or "&#1114111;".
inline constexpr std::size_t kMaxEscapeLength = 10;

struct SEscape {
    enum class EKind : std::uint8_t {
        Prefix,    // the text ends before it can tell: an escape may follow
        Invalid,   // no escape begins here
        Complete,  // an escape of `length` characters standing for `bytes`
    };
    EKind kind = EKind::Invalid;
    std::uint8_t length = 0;
    std::uint8_t count = 0;       // of bytes
    unsigned char bytes[4] = {};  // UTF-8; a UTF-16 surrogate from \uD83D as its three bytes
};

// What begins at text[0] (one of '\\', '%', '&') within the `size` characters given.
SEscape ReadEscape(const unsigned char* text, std::size_t size, unsigned families = kAllEscapes) noexcept;

// The text with every escape of `families` in it replaced by its character, once: an escape
// that the replacement forms with what follows is left as it is.
std::string DecodeEscapes(std::string_view text, unsigned families = kAllEscapes);

}  // namespace agentclientlib::internal
