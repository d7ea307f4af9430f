#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common::types {

// 16 bytes in the order of the text form (RFC 4122 order, as boost::uuids::uuid).
class Guid {
public:
    using Bytes = std::array<uint8_t, 16>;

    constexpr Guid() noexcept = default;

    bool IsEmpty() const noexcept;
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case, no braces.
    std::string ToString() const;
    // 32 hexadecimal digits of either case, dashes in all four 8-4-4-4-12 places or none,
    // optionally in braces; nothing else. Never throws.
    static std::optional<Guid> TryParse(std::string_view text) noexcept;

    const Bytes& ToBytes() const noexcept { return bytes_; }
    static Guid FromBytes(const Bytes& bytes) noexcept;
    static Guid FromBytes(const uint8_t* bytes) noexcept;  // reads 16 bytes

    // A random version-4 GUID.
    static Guid NewGuid();

    friend bool operator==(const Guid&, const Guid&) noexcept = default;
    // Byte by byte as unsigned values: the order of the text forms.
    friend std::strong_ordering operator<=>(const Guid&, const Guid&) noexcept = default;

private:
    Bytes bytes_{};
};

// The text as a Guid; throws "Failed to detect GUID in “{}”." when it is none.
template <typename T>
Guid ConvertMAGuidFrom(T text);
template <>
Guid ConvertMAGuidFrom<std::string_view>(std::string_view text);
template <>
Guid ConvertMAGuidFrom<std::string>(std::string text);

// Any other text type (a literal, a const char*) goes through the string view form.
template <typename T>
Guid ConvertMAGuidFrom(T text) {
    return ConvertMAGuidFrom<std::string_view>(std::string_view(text));
}

}  // namespace common::types

namespace common {
using Guid = types::Guid;
using types::ConvertMAGuidFrom;
}  // namespace common
