/*
 * Tokenizes a JSON text in one forward pass. Next is a state machine over EExpect: it skips
 * blanks, takes colons and commas without a token, and hands back every other token with its byte
 * range and depth. String and Number only measure a token and leave m_at at its start until Next
 * moves it. m_open holds one bool per open container, so a close is accepted only if it matches
 * the innermost one, and AfterValue picks End or CommaOrClose by whether that stack is empty.
 * After a fault m_failed is set, every later call returns false, and m_at stays where the fault
 * was found.
 */
#include "internal/gate/JsonScan.h"

#include <array>

#include "internal/HexDigit.h"
#include "internal/Utf8.h"

namespace agentclientlib::internal::gate {

namespace {

// The four blanks JSON allows between tokens; any other whitespace, such as a form feed, is a
// fault.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes a string holds as they are, read without a second look: not a quote, not a
// backslash, no control character and (for strict text) ASCII.
constexpr std::array<bool, 256> kPlainInString = [] {
    // Bytes 0x80 and above stay false even for loose text, so String's slower path takes them one
    // at a time (loose) or as a UTF-8 sequence (strict). Control bytes below 0x20 also stay false
    // so they are caught there.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

}  // namespace

long Hex4At(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return -1;
    long value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = HexDigitValue(static_cast<unsigned char>(text[i]));
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::size_t JsonEscapeLength(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at + 1] != 'u') return 2;
    const long unit = Hex4At(text, at + 2);
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 12 <= text.size() && text[at + 6] == '\\' && text[at + 7] == 'u')
        return 12;
    return 6;
}

CJsonReader::CJsonReader(std::string_view text, bool strictText) : m_text(text), m_strict(strictText) {}

bool CJsonReader::Next(SJsonToken& token) {
    if (m_failed) return false;
    const std::size_t size = m_text.size();
    while (true) {
        while (m_at < size && IsBlank(m_text[m_at])) ++m_at;
        // Running out of text is success only when a complete top value has been read; "[1" ends
        // expecting CommaOrClose, so it is marked failed and Valid stays false.
        if (m_at == size) {
            m_valid = m_expect == EExpect::End;
            if (!m_valid) m_failed = true;
            return false;
        }
        const char c = m_text[m_at];
        // Shared by both kinds of close: a '}' where the innermost container is an array, or where
        // nothing is open, fails. The depth is taken after the pop, so a Close token has the same
        // depth as its Open token.
        const auto close = [&](bool object) {
            if (m_open.empty() || m_open.back() != object) return Fail();
            m_open.pop_back();
            token = SJsonToken{SJsonToken::EKind::Close, m_at, m_at + 1, m_open.size()};
            ++m_at;
            AfterValue();
            return true;
        };
        switch (m_expect) {
            case EExpect::End:
                return Fail();
            case EExpect::ValueOrClose:
                // Only right after '[' may ']' close; after a comma the state is Value, so "[1,]"
                // fails.
                if (c == ']') return close(false);
                [[fallthrough]];
            case EExpect::Value: {
                const std::size_t begin = m_at;
                const std::size_t depth = m_open.size();
                if (c == '{' || c == '[') {
                    // The limit is checked before the push, so at most kMaxJsonDepth containers
                    // are ever open at once.
                    if (m_open.size() == kMaxJsonDepth) return Fail();
                    m_open.push_back(c == '{');
                    ++m_at;
                    m_expect = c == '{' ? EExpect::KeyOrClose : EExpect::ValueOrClose;
                    token = SJsonToken{SJsonToken::EKind::Open, begin, m_at, depth};
                    return true;
                }
                std::size_t end = 0;
                SJsonToken::EKind kind;
                if (c == '"') {
                    if (!String(end)) return Fail();
                    kind = SJsonToken::EKind::String;
                } else if (c == '-' || (c >= '0' && c <= '9')) {
                    if (!Number(end)) return Fail();
                    kind = SJsonToken::EKind::Number;
                } else {
                    kind = SJsonToken::EKind::Literal;
                    // Literals match by prefix only; the byte after one is checked as the next
                    // token, so "nullx" fails there. No literal can end at 0, so end staying 0
                    // means none matched.
                    for (const std::string_view literal : {"true", "false", "null"})
                        if (m_text.substr(m_at, literal.size()) == literal) end = m_at + literal.size();
                    if (end == 0) return Fail();
                }
                m_at = end;
                AfterValue();
                token = SJsonToken{kind, begin, end, depth};
                return true;
            }
            case EExpect::KeyOrClose:
                if (c == '}') return close(true);
                [[fallthrough]];
            case EExpect::Key: {
                std::size_t end = 0;
                // Keys are read like string values; the Key token's depth is the count of open
                // containers, one more than its object's Open token.
                if (c != '"' || !String(end)) return Fail();
                token = SJsonToken{SJsonToken::EKind::Key, m_at, end, m_open.size()};
                m_at = end;
                m_expect = EExpect::Colon;
                return true;
            }
            case EExpect::Colon:
                if (c != ':') return Fail();
                ++m_at;
                m_expect = EExpect::Value;
                // A colon gives no token: the loop goes on to read the value.
                continue;
            case EExpect::CommaOrClose:
                if (c == ',') {
                    ++m_at;
                    // After a comma an object needs a key and an array a value, so {"a":1,} fails
                    // at '}'.
                    m_expect = m_open.back() ? EExpect::Key : EExpect::Value;
                    continue;
                }
                if (c == '}' || c == ']') return close(c == '}');
                return Fail();
        }
    }
}

bool CJsonReader::String(std::size_t& end) {
    const std::size_t size = m_text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_text.data());
    std::size_t at = m_at + 1;
    while (true) {
        while (at < size && kPlainInString[bytes[at]]) ++at;
        if (at >= size) return false;
        const unsigned char c = bytes[at];
        if (c == '"') break;
        // A raw control byte, such as a newline, may not stand in a JSON string; only its escape
        // may.
        if (c < 0x20) return false;
        if (c >= 0x80) {
            if (!m_strict) {
                ++at;
                continue;
            }
            std::uint32_t code = 0;
            // Strict text needs each sequence starting at 0x80 or above to be one whole UTF-8
            // character; a length of 0 from DecodeUtf8 is taken as invalid.
            const std::size_t length = DecodeUtf8(m_text, at, code);
            if (length == 0) return false;
            at += length;
            continue;
        }
        // A backslash.
        if (at + 1 >= size) return false;
        const char e = m_text[at + 1];
        if (e != 'u') {
            // Only these single-character escapes are accepted; any other letter after a backslash
            // fails.
            if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return false;
            at += 2;
            continue;
        }
        const long unit = Hex4At(m_text, at + 2);
        if (unit < 0) return false;
        at += 6;
        if (!m_strict) continue;
        // Surrogates only in pairs, high then low.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (at + 1 >= size || m_text[at] != '\\' || m_text[at + 1] != 'u') return false;
            const long low = Hex4At(m_text, at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            at += 6;
        }
    }
    // end includes the closing quote, so a String or Key token's bytes carry both quotes.
    end = at + 1;
    return true;
}

bool CJsonReader::Number(std::size_t& end) {
    const std::size_t size = m_text.size();
    std::size_t at = m_at;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < size && m_text[at] >= '0' && m_text[at] <= '9') ++at;
        return at > from;
    };
    // Called only when the first byte is '-' or a digit, so this read is in range.
    if (m_text[at] == '-') ++at;
    // A leading 0 takes no more integer digits: in "01" the number ends after the 0, and the 1
    // then fails as an unexpected token.
    if (at < size && m_text[at] == '0') {
        ++at;
    } else if (!digits()) {
        return false;
    }
    // A '.' or an exponent must be followed by at least one digit, so "1." and "1e+" fail.
    if (at < size && m_text[at] == '.') {
        ++at;
        if (!digits()) return false;
    }
    if (at < size && (m_text[at] == 'e' || m_text[at] == 'E')) {
        ++at;
        if (at < size && (m_text[at] == '+' || m_text[at] == '-')) ++at;
        if (!digits()) return false;
    }
    end = at;
    return true;
}

}  // namespace agentclientlib::internal::gate
