#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kcx::types {

// The framework's GUID: 16 bytes kept in text order (byte i is the i-th pair
// of hexadecimal digits of the text form). All-zero is the empty GUID.
class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;
    static constexpr std::size_t kSize = 16;

    constexpr Guid() noexcept = default;
    constexpr explicit Guid(const Bytes& bytes) noexcept : bytes_(bytes) {}

    static const Guid& Empty();
    // A random version-4 GUID.
    static Guid NewGuid();
    // 32 hex digits of either case, optionally in braces, dashes either in all
    // four places (8-4-4-4-12) or nowhere; std::runtime_error "invalid uuid string".
    static Guid Parse(std::string_view text);

    // The 16-byte wire form: the first three groups byte-swapped.
    Bytes ToByteArray() const;
    static Guid FromByteArray(const Bytes& wire);

    const Bytes& GetBytes() const noexcept { return bytes_; }
    bool IsEmpty() const noexcept { return *this == Guid{}; }

    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

private:
    Bytes bytes_{};
};

// Lower-case 8-4-4-4-12 text without braces.
std::string ToString(const Guid& guid);
std::ostream& operator<<(std::ostream& out, const Guid& guid);

}  // namespace kcx::types

template <>
struct std::hash<kcx::types::Guid> {
    std::size_t operator()(const kcx::types::Guid& guid) const noexcept;
};
