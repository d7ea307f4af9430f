#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common::types {

// major.minor.build.revision; all zero is the empty version.
class Version {
public:
    constexpr Version() noexcept = default;
    constexpr Version(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision) noexcept
        : major_(major),
          minor_(minor),
          build_(build),
          revision_(revision) {}
    // Throws "Failed to detect a version in “{}”." when the text is no version.
    explicit Version(std::string_view text);
    explicit Version(const std::string& text) : Version(std::string_view(text)) {}
    explicit Version(const char* text) : Version(std::string_view(text)) {}

    uint32_t Major() const noexcept { return major_; }
    uint32_t Minor() const noexcept { return minor_; }
    uint32_t Build() const noexcept { return build_; }
    uint32_t Revision() const noexcept { return revision_; }

    bool IsEmpty() const noexcept;
    // 0, 1 (this one is greater) or -1.
    int Compare(const Version& other) const noexcept;
    // Always four parts: "6.0.0.0".
    std::string ToString() const;

    // Two to four dot-separated decimal parts in 0..4294967295. Never throws.
    static bool TryParse(std::string_view text, Version& result) noexcept;
    static std::optional<Version> TryParse(std::string_view text) noexcept;

    // The parts as int32; a part above 2147483647 throws.
    void Serialize(int32_t& major, int32_t& minor, int32_t& build, int32_t& revision) const;
    // A negative part throws.
    static Version Deserialize(int32_t major, int32_t minor, int32_t build, int32_t revision);

    friend bool operator==(const Version&, const Version&) noexcept = default;
    friend bool operator<(const Version& a, const Version& b) noexcept { return a.Compare(b) < 0; }
    friend bool operator<=(const Version& a, const Version& b) noexcept { return a.Compare(b) <= 0; }
    friend bool operator>(const Version& a, const Version& b) noexcept { return a.Compare(b) > 0; }
    friend bool operator>=(const Version& a, const Version& b) noexcept { return a.Compare(b) >= 0; }

private:
    uint32_t major_ = 0;
    uint32_t minor_ = 0;
    uint32_t build_ = 0;
    uint32_t revision_ = 0;
};

}  // namespace common::types

namespace common {
using Version = types::Version;
}  // namespace common
