/*
 * Holds an identifier as a fixed array of bytes and converts it to and from text. ToString writes
 * lowercase hex in 8-4-4-4-12 groups. TryParse reads that form or bare digits, in either case and
 * optionally wrapped in braces, and ConvertMAGuidFrom wraps it, throwing when it fails. NewGuid
 * fills the bytes from a per-thread random generator.
 */
#include "common/types/guid.h"

#include <algorithm>
#include <cstring>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include "common/error.h"

namespace common::types {
namespace {

constexpr std::size_t kDigits = 32;

// Returns -1 for any non-hex character, so the caller can test both nibbles with one comparison.
int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool Guid::IsEmpty() const noexcept {
    return std::all_of(bytes_.begin(), bytes_.end(), [](uint8_t b) { return b == 0; });
}

std::string Guid::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        text.push_back(kHex[bytes_[i] >> 4]);
        text.push_back(kHex[bytes_[i] & 0x0f]);
        // A dash after bytes 3, 5, 7 and 9 produces the 8-4-4-4-12 digit groups.
        if (i == 3 || i == 5 || i == 7 || i == 9) {
            text.push_back('-');
        }
    }
    return text;
}

std::optional<Guid> Guid::TryParse(std::string_view text) noexcept {
    if (text.empty()) {
        return std::nullopt;
    }
    const bool braced = text.front() == '{';
    if (braced) {
        // Both braces are required together; "{" alone, or text without the closing brace, fails
        // at once.
        if (text.size() < 2 || text.back() != '}') {
            return std::nullopt;
        }
        text = text.substr(1, text.size() - 2);
    }
    // Either the 8-4-4-4-12 form or 32 bare digits.
    const bool dashed = text.size() == kDigits + 4;
    if (!dashed && text.size() != kDigits) {
        return std::nullopt;
    }
    Guid guid;
    std::size_t position = 0;
    for (std::size_t i = 0; i < guid.bytes_.size(); ++i) {
        // The dashed form must have its dash before bytes 4, 6, 8 and 10, mirroring ToString.
        // Position then steps past the dash so each byte still reads two digits.
        if (dashed && (i == 4 || i == 6 || i == 8 || i == 10)) {
            if (text[position] != '-') {
                return std::nullopt;
            }
            ++position;
        }
        const int high = HexValue(text[position]);
        const int low = HexValue(text[position + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        guid.bytes_[i] = static_cast<uint8_t>(high << 4 | low);
        position += 2;
    }
    return guid;
}

Guid Guid::FromBytes(const Bytes& bytes) noexcept {
    Guid guid;
    guid.bytes_ = bytes;
    return guid;
}

Guid Guid::FromBytes(const uint8_t* bytes) noexcept {
    Guid guid;
    // No length is checked: the pointer must reference at least as many readable bytes as the guid
    // holds.
    std::memcpy(guid.bytes_.data(), bytes, guid.bytes_.size());
    return guid;
}

Guid Guid::NewGuid() {
    // The generator is not safe to share between threads.
    static thread_local boost::uuids::random_generator generator;
    const boost::uuids::uuid uuid = generator();
    Guid guid;
    std::copy(uuid.begin(), uuid.end(), guid.bytes_.begin());
    return guid;
}

template <>
Guid ConvertMAGuidFrom<std::string_view>(std::string_view text) {
    if (auto guid = Guid::TryParse(text)) {
        return *guid;
    }
    // Throws, quoting the text, when TryParse rejects it.
    COMMON_THROW_IN("ConvertMAGuidFrom<std::basic_string_view<char> >", "Failed to detect GUID in “{}”.", text);
}

template <>
Guid ConvertMAGuidFrom<std::string>(std::string text) {
    // A view of the string is passed on, so the parse is shared with the string_view form.
    return ConvertMAGuidFrom<std::string_view>(std::string_view(text));
}

}  // namespace common::types
