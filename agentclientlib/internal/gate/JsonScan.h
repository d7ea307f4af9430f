#pragma once

// A JSON text read as its tokens, without building anything. Guarantees:
// - the tokens come in order, each with its bytes (a string's with its quotes) and the number
//   of containers open around it; whatever lies between two tokens is blanks and punctuation;
// - Valid() is true only when the whole text is one JSON value (RFC 8259; strings with
//   their escapes checked, and, when asked, their bytes valid UTF-8 and their \u surrogates in
//   pairs, as the data-object parser wants them), nested at most kMaxJsonDepth deep;
// - it reads each byte once, a string's plain bytes in a tight loop: a text of any size costs
//   about a copy of it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace agentclientlib::internal::gate {

inline constexpr std::size_t kMaxJsonDepth = 10000;

// The four hexadecimal digits at text[at] of a \u escape; -1 when they are not all there.
long Hex4At(std::string_view text, std::size_t at);

// The length of the escape at text[at] of a JSON string (text[at] is its backslash): 2, 6, or
// 12 for a high surrogate with the \u escape that follows it, which make one character.
std::size_t JsonEscapeLength(std::string_view text, std::size_t at);

struct SJsonToken {
    enum class EKind : std::uint8_t { Open, Close, Key, String, Number, Literal };
    EKind kind;
    std::size_t begin;
    std::size_t end;
    std::size_t depth;  // 0: the top value; 1: a member of the top object (or an element)
};

class CJsonReader {
public:
    CJsonReader(std::string_view text, bool strictText);

    // The next token; false at the end of the text or at a fault.
    bool Next(SJsonToken& token);
    // After Next gave false: whether the text was one JSON value.
    bool Valid() const { return m_valid; }
    // Where the fault is.
    std::size_t FaultAt() const { return m_at; }

private:
    enum class EExpect : std::uint8_t { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose, End };

    bool Fail() {
        m_failed = true;
        return false;
    }
    bool String(std::size_t& end);
    bool Number(std::size_t& end);
    void AfterValue() { m_expect = m_open.empty() ? EExpect::End : EExpect::CommaOrClose; }

    std::string_view m_text;
    bool m_strict;
    std::size_t m_at = 0;
    EExpect m_expect = EExpect::Value;
    std::vector<bool> m_open;  // true: an object
    bool m_failed = false;
    bool m_valid = false;
};

}  // namespace agentclientlib::internal::gate
