/*
 * Parses a JSON body that must be a single array of integers 0–255 into a byte vector, or reports
 * why it cannot. One scanner walks the text with a single cursor, so every syntax error carries
 * the offset where reading stopped. Malformed syntax, non-integer or out-of-range numbers and a
 * top-level null each raise dto::ParsingError with its own code. A null element raises
 * std::runtime_error, but only after the whole body has been checked.
 */
#include "scopes/fileLevelRestore/internal/JsonByteArray.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

namespace {

// The codes of dto::ParsingError.
constexpr int kMalformed = 1;
constexpr int kWrongValue = 2;
constexpr int kTopLevelNull = 3;

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class CScanner {
public:
    explicit CScanner(std::string_view json) : m_text(json) {}

    // An empty array "[]" gives an empty vector. Whitespace may follow the closing bracket, but
    // any other text after it is malformed.
    std::vector<std::uint8_t> Read() {
        SkipSpace();
        if (Literal("null")) {
            SkipSpace();
            if (m_at != m_text.size()) Fail("unexpected text after the JSON value");
            // The top-level null is reported only when nothing follows it, so "null x" counts as a
            // malformed body instead.
            throw dto::ParsingError("The JSON body is null.", kTopLevelNull, 0);
        }
        Expect('[', "expected '[' at the start of a list of bytes");
        std::vector<std::uint8_t> bytes;
        // One element more than commas at the most: room for all without growing.
        bytes.reserve(static_cast<std::size_t>(std::count(m_text.begin() + m_at, m_text.end(), ',')) + 1);
        bool sawNull = false;
        SkipSpace();
        if (!Consume(']')) {
            for (;;) {
                SkipSpace();
                if (Literal("null")) {
                    sawNull = true;
                    // A zero placeholder keeps the scan going, so a later syntax error in the same
                    // body still wins over the null.
                    bytes.push_back(0);
                } else {
                    bytes.push_back(Byte());
                }
                SkipSpace();
                if (Consume(',')) continue;
                Expect(']', "expected ',' or ']' in a list of bytes");
                break;
            }
        }
        SkipSpace();
        if (m_at != m_text.size()) Fail("unexpected text after the list of bytes");
        // The whole body is read first: a malformed body is a parsing error wherever the
        // null stands.
        if (sawNull) throw std::runtime_error("Can't get value from nullptr pointer");
        return bytes;
    }

private:
    std::uint8_t Byte() {
        const std::size_t start = m_at;
        unsigned value = 0;
        std::size_t digits = 0;
        // At most four digits are taken, so a long run such as "123456789" cannot overflow value.
        // Four digits are already too many for a byte.
        while (m_at < m_text.size() && IsDigit(m_text[m_at]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(m_text[m_at] - '0');
            ++m_at;
            ++digits;
        }
        if (digits == 0) Fail("expected a number 0-255 in a list of bytes");
        // This check runs before the range test, so "0123" is malformed rather than out of range,
        // while a lone "0" passes.
        if (digits > 1 && m_text[start] == '0') Fail("a number with a leading zero");
        // Only a "." or an exponent right after the digits gives the wrong-value code. "-1" has no
        // digits, so it is malformed.
        if (m_at < m_text.size() && (m_text[m_at] == '.' || m_text[m_at] == 'e' || m_text[m_at] == 'E'))
            throw dto::ParsingError("A byte must be an integer, at " + std::to_string(start) + ".", kWrongValue, 0);
        // Traces: "255" returns 255, "256" fails on value, "1000" fails on the digit count, and
        // "12345" fails because a fifth digit still follows.
        if (digits > 3 || value > 255 || (m_at < m_text.size() && IsDigit(m_text[m_at])))
            throw dto::ParsingError("Number at " + std::to_string(start) + " is out of the range of a byte.",
                                    kWrongValue, 0);
        return static_cast<std::uint8_t>(value);
    }

    void SkipSpace() {
        while (m_at < m_text.size() && IsSpace(m_text[m_at])) ++m_at;
    }
    bool Consume(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void Expect(char c, const char* what) {
        if (!Consume(c)) Fail(what);
    }
    // Matches an exact prefix only. Inside "[nullx]" it consumes "null", and the 'x' then fails
    // the ',' or ']' check.
    bool Literal(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) return false;
        m_at += word.size();
        return true;
    }
    [[noreturn]] void Fail(const char* what) {
        // Unlike the value errors, which pass 0, this passes the cursor as the third argument of
        // ParsingError.
        throw dto::ParsingError(std::string("Malformed JSON body: ") + what + " at " + std::to_string(m_at) + ".",
                                kMalformed, m_at);
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::vector<std::uint8_t> ReadJsonByteArray(std::string_view json) { return CScanner(json).Read(); }

}  // namespace agentclientlib::internal
