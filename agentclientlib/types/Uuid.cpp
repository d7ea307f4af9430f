/*
 * Implements CUuid over a 16-byte libuuid value: construction, parsing of the braced or bare text,
 * conversion to and from bytes and text, generation and comparison. Parsing is done here by
 * ParseText and ParseBare, which both the public constructor and internal::UuidFromAnswer use; the
 * two differ only in what their error message quotes. Failures are rethrown with a trace line
 * through AGENTCLIENTLIB_RETHROW_WITH_TRACE. All comparisons go through uuid_compare.
 */
#include "agentclientlib/types/Uuid.h"

#include <uuid/uuid.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "agentclientlib/exc/RestExceptions.h"
#include "internal/AnswerId.h"
#include "internal/HexDigit.h"

namespace agentclientlib {

// The memcpy calls below copy 16 bytes between a uuid_t and CUuid::Bytes, which holds only if
// uuid_t is exactly that size.
static_assert(sizeof(uuid_t) == sizeof(unsigned char[16]));

CUuid::CUuid() noexcept { uuid_clear(m_value); }

CUuid::CUuid(const CUuid& other) noexcept { uuid_copy(m_value, other.m_value); }

CUuid& CUuid::operator=(const CUuid& other) noexcept {
    uuid_copy(m_value, other.m_value);
    return *this;
}

namespace {

// "8-4-4-4-12" hex digits of either case into the 16 bytes in text order; false for anything
// else. Every answer naming a record carries identifiers, so this avoids libuuid's parse,
// which reads each group through strtoul.
bool ParseBare(std::string_view text, unsigned char (&bytes)[16]) noexcept {
    // Exactly 36 characters, so a trailing blank or NUL fails here.
    if (text.size() != 36) return false;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Hyphens must sit at offsets 8, 13, 18 and 23; the 32 hex digits between them fill bytes
        // 0 to 15 in pairs.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
            ++i;
            continue;
        }
        // With the size fixed at 36 and the hyphen offsets fixed, each pair starts at an even
        // distance after a hyphen, so i + 1 stays within the text; a negative value means a
        // non-hex character.
        const int high = internal::HexDigitValue(text[i]);
        const int low = internal::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // High nibble first: the pair "0f" gives 0 << 4 | 15 = 15.
        bytes[byte++] = static_cast<unsigned char>(high << 4 | low);
        i += 2;
    }
    return true;
}

// The text braced or bare.
bool ParseText(std::string_view text, unsigned char (&bytes)[16]) noexcept {
    // At most one brace goes at each end, each end on its own.
    if (text.size() > 1) {
        // The size check keeps a lone "{" from being stripped to empty; each end is checked
        // separately, so "{x", "x}" and "{x}" all reach ParseBare as "x".
        if (text.front() == '{') text.remove_prefix(1);
        if (!text.empty() && text.back() == '}') text.remove_suffix(1);
    }
    return ParseBare(text, bytes);
}

}  // namespace

CUuid::CUuid(const std::string& text) {
    uuid_clear(m_value);
    try {
        // The message quotes the caller's full text.
        if (!ParseText(text, m_value)) throw std::invalid_argument("Failed to convert [" + text + "] to UUID.");
    } catch (const std::exception& e) {
        // ParseBare may have written some bytes before failing, so the value is cleared again
        // before the exception leaves.
        uuid_clear(m_value);
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert string to UUID.");
    }
}

CUuid internal::UuidFromAnswer(const std::string& text) {
    try {
        unsigned char bytes[16];
        if (!ParseText(text, bytes)) {
            // Unlike the constructor, the message gives only the text's byte count, not its
            // content; an empty text leaves the brackets empty.
            const std::string named =
                text.empty() ? std::string() : "a text of " + std::to_string(text.size()) + " bytes";
            throw std::invalid_argument("Failed to convert [" + named + "] to UUID.");
        }
        // The parsed bytes reach the value through FromBytes.
        CUuid::Bytes value;
        std::memcpy(value.data(), bytes, value.size());
        return CUuid::FromBytes(value);
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert string to UUID.");
    }
}

CUuid CUuid::FromStr(const std::string& text) { return CUuid(text); }

CUuid CUuid::FromBytes(const Bytes& bytes) noexcept {
    CUuid id;
    std::memcpy(id.m_value, bytes.data(), bytes.size());
    return id;
}

CUuid::Bytes CUuid::ToBytes() const noexcept {
    Bytes bytes;
    std::memcpy(bytes.data(), m_value, bytes.size());
    return bytes;
}

CUuid CUuid::Generate() noexcept {
    CUuid id;
    uuid_generate(id.m_value);
    return id;
}

std::string CUuid::ToStr() const {
    try {
        return "{" + ToStrNoBraces() + "}";
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert UUID to AString.");
    }
}

std::string CUuid::ToStrNoBraces() const {
    try {
        char text[37];
        // uuid_unparse_lower writes 36 characters and a terminating NUL, hence the 37-byte buffer,
        // of which the string takes 36.
        uuid_unparse_lower(m_value, text);
        return std::string(text, 36);
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert UUID to AString (no braces).");
    }
}

bool CUuid::operator==(const CUuid& other) const noexcept { return uuid_compare(m_value, other.m_value) == 0; }

bool CUuid::operator!=(const CUuid& other) const noexcept { return uuid_compare(m_value, other.m_value) != 0; }

bool CUuid::operator<(const CUuid& other) const noexcept { return uuid_compare(m_value, other.m_value) < 0; }

bool CUuid::operator>(const CUuid& other) const noexcept { return uuid_compare(m_value, other.m_value) > 0; }

// The nil value, all 16 bytes zero, counts as empty.
bool CUuid::IsEmpty() const noexcept { return uuid_is_null(m_value) != 0; }

void CUuid::Clear() noexcept { uuid_clear(m_value); }

}  // namespace agentclientlib
