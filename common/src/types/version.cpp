/*
 * Models a major.minor.build.revision version with unsigned 32-bit parts. Parsing splits on dots
 * and checks each part with TryParseInt64; both the throwing constructor and the optional overload
 * go through the bool TryParse. Serialize and Deserialize convert to and from signed 32-bit fields
 * and throw on values that do not fit.
 */
#include "common/types/version.h"

#include <limits>

#include <fmt/format.h>

#include "common/error.h"
#include "common/string.h"

namespace common::types {

Version::Version(std::string_view text) {
    if (!TryParse(text, *this)) {
        COMMON_THROW("Failed to detect a version in “{}”.", text);
    }
}

bool Version::IsEmpty() const noexcept { return major_ == 0 && minor_ == 0 && build_ == 0 && revision_ == 0; }

int Version::Compare(const Version& other) const noexcept {
    // Parts are compared in order from major to revision, so 1.10 is greater than 1.9.
    const uint32_t mine[] = {major_, minor_, build_, revision_};
    const uint32_t theirs[] = {other.major_, other.minor_, other.build_, other.revision_};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] != theirs[i]) {
            return mine[i] > theirs[i] ? 1 : -1;
        }
    }
    return 0;
}

std::string Version::ToString() const { return fmt::format("{}.{}.{}.{}", major_, minor_, build_, revision_); }

bool Version::TryParse(std::string_view text, Version& result) noexcept {
    try {
        // With KeepEmpty, "1..2" and "1.2." produce an empty part. That part fails the digit check
        // instead of being skipped.
        const auto components = string::Split(text, '.', string::SplitMode::KeepEmpty);
        if (components.size() < 2 || components.size() > 4) {
            return false;
        }
        uint32_t parts[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < components.size(); ++i) {
            int64_t value = 0;
            // A minus sign passes TryParseInt64, so negative values are refused here, as is
            // anything above the uint32_t maximum.
            if (!utilities::helpers::TryParseInt64(components[i], value) || value < 0 ||
                value > std::numeric_limits<uint32_t>::max()) {
                return false;
            }
            parts[i] = static_cast<uint32_t>(value);
        }
        // result is written only after every part has passed.
        result = Version(parts[0], parts[1], parts[2], parts[3]);
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<Version> Version::TryParse(std::string_view text) noexcept {
    Version version;
    if (TryParse(text, version)) {
        return version;
    }
    return std::nullopt;
}

void Version::Serialize(int32_t& major, int32_t& minor, int32_t& build, int32_t& revision) const {
    constexpr uint32_t kLimit = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    // A part above the int32_t maximum cannot go in the signed fields, so the call throws before
    // any output is written.
    if (major_ > kLimit || minor_ > kLimit || build_ > kLimit || revision_ > kLimit) {
        COMMON_THROW("Failed to detect a version in “{}”. Please contact the technical support team for assistance.",
                     ToString());
    }
    major = static_cast<int32_t>(major_);
    minor = static_cast<int32_t>(minor_);
    build = static_cast<int32_t>(build_);
    revision = static_cast<int32_t>(revision_);
}

Version Version::Deserialize(int32_t major, int32_t minor, int32_t build, int32_t revision) {
    if (major < 0 || minor < 0 || build < 0 || revision < 0) {
        COMMON_THROW(
            "Failed to detect a version in “{}.{}.{}.{}”. Please contact the technical support team for assistance.",
            major, minor, build, revision);
    }
    return Version(static_cast<uint32_t>(major), static_cast<uint32_t>(minor), static_cast<uint32_t>(build),
                   static_cast<uint32_t>(revision));
}

}  // namespace common::types
