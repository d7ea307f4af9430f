#pragma once

// The escapes a server writes a character of a quoted text in, one family at a time.
// Guarantees:
// - backslash escapes: JSON's (\" \\ \/ \b \f \n \r \t, \uXXXX in either case), \' of
//   JavaScript, \xHH of JavaScript and Python, \UHHHHHHHH of Python and \u{H...} of JavaScript;
//   and a backslash before any other character but 'x', 'u' and 'U' stands for that character,
//   as JavaScript reads it and as Java's Properties and the quoting of regular expressions
//   write it (\: \= \# \! \  \. \+ \$ \( ...);
// - percent escapes: %HH in either case, and %uHHHH as JavaScript's escape() writes;
// - HTML character references: every name of the HTML standard's table, with ';' and, for the
//   legacy names ("amp", "AMP", "auml", ...), without it (the longest name that stands there,
//   as a browser reads it); &#DDD; and &#xHHH; (also without ';'), UTF-16 halves among them, as
//   older Java escapers write a character beyond the first plane. A writer that leaves out the
//   ';' of legacy names may have written "&QUOT" before a ';' of the text: the bare family
//   reads as the HTML one but for a legacy name that a ';' follows, which stands without it;
// - mojibake: letters of Windows-1252 or ISO-8859-1 in a row whose bytes in that character set
//   make one UTF-8 character ("\xC3\x83\xC2\xA4", Ã¤, for ä) stand for it, as a server that
//   read UTF-8 as one of those character sets writes it again;
// - %HH and \xHH stand for a byte: bytes in a row make UTF-8 or, where they do not, the letters
//   of another character set (CodePoints.h); every other escape stands for one or two
//   characters (a UTF-16 surrogate as itself, joined with its pair by whoever reads on);
// - an escape is read from the characters as they stand: what a decoding makes is not read
//   again by the same decoding (so "%2541" is "%41" once decoded, Views.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace agentclientlib::internal::gate {

enum class EFamily : std::uint8_t { Backslash, Percent, Html, HtmlBare, Mojibake };
inline constexpr EFamily kFamilies[] = {EFamily::Backslash, EFamily::Percent, EFamily::Html, EFamily::HtmlBare,
                                        EFamily::Mojibake};

// The character every escape of the family begins with: none for mojibake, whose escapes begin
// with any of a range of letters.
inline constexpr std::uint32_t kNoOpener = 0xFFFFFFFFu;
constexpr std::uint32_t Opener(EFamily family) {
    switch (family) {
        case EFamily::Backslash:
            return '\\';
        case EFamily::Percent:
            return '%';
        case EFamily::Html:
        case EFamily::HtmlBare:
            return '&';
        case EFamily::Mojibake:
            break;
    }
    return kNoOpener;
}

// Whether an escape of the family may begin with a character: its opener, or for mojibake a
// letter whose byte begins a UTF-8 sequence of two to four bytes. Made once for a family, so
// that a loop over characters does not ask which family each time.
class COpener {
public:
    explicit constexpr COpener(EFamily family) : m_opener(Opener(family)), m_leads(family == EFamily::Mojibake) {}

    constexpr bool operator()(std::uint32_t point) const {
        return point == m_opener || (m_leads && point - 0xC2u <= 0xF4u - 0xC2u);
    }

private:
    std::uint32_t m_opener;
    bool m_leads;
};

constexpr bool IsOpener(EFamily family, std::uint32_t point) { return COpener(family)(point); }

// Characters an escape may take, whatever its family (&CounterClockwiseContourIntegral;).
inline constexpr std::size_t kMaxEscapeLength = 34;

struct SEscape {
    std::uint8_t length = 0;  // characters of the text it takes; 0: no escape begins here
    std::uint8_t count = 0;   // of values
    bool byte = false;        // the value is a byte rather than a character
    std::uint32_t values[2] = {};
};

// The escape of `family` that begins at points[0], given the `count` characters from there.
SEscape ReadEscape(EFamily family, const std::uint32_t* points, std::size_t count);

// Whether HtmlBare reads the reference at points[0] otherwise than Html: a legacy name that a
// ';' follows.
bool BareNameBeforeSemicolon(const std::uint32_t* points, std::size_t count);

}  // namespace agentclientlib::internal::gate
