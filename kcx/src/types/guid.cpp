#include <kcx/types/guid.h>

#include <kcx/exceptions.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace kcx::types {

namespace {

int HexValue(char c) {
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

[[noreturn]] void ThrowInvalid() { KCX_THROW(std::runtime_error("invalid uuid string")); }

// The wire form swaps the first three groups; the swap is its own inverse.
Guid::Bytes SwapGroups(const Guid::Bytes& bytes) {
    Guid::Bytes out = bytes;
    std::reverse(out.begin(), out.begin() + 4);
    std::reverse(out.begin() + 4, out.begin() + 6);
    std::reverse(out.begin() + 6, out.begin() + 8);
    return out;
}

}  // namespace

const Guid& Guid::Empty() {
    static const Guid empty;
    return empty;
}

Guid Guid::NewGuid() {
    // boost's generator reads the system's random source and sets the
    // version-4 and RFC 4122 variant bits.
    thread_local boost::uuids::random_generator generator;
    const auto uuid = generator();
    Bytes bytes{};
    std::copy(uuid.begin(), uuid.end(), bytes.begin());
    return Guid(bytes);
}

Guid Guid::Parse(std::string_view text) {
    if (!text.empty() && text.front() == '{') {
        if (text.size() < 2 || text.back() != '}') {
            ThrowInvalid();
        }
        text = text.substr(1, text.size() - 2);
    }
    Bytes bytes{};
    std::size_t pos = 0;
    bool dashes = false;
    for (std::size_t digit = 0; digit < 32; digit += 2) {
        if (digit == 8 || digit == 12 || digit == 16 || digit == 20) {
            if (digit == 8) {
                dashes = pos < text.size() && text[pos] == '-';
            }
            if (dashes) {
                if (pos >= text.size() || text[pos] != '-') {
                    ThrowInvalid();
                }
                ++pos;
            }
        }
        if (pos + 2 > text.size()) {
            ThrowInvalid();
        }
        const int high = HexValue(text[pos]);
        const int low = HexValue(text[pos + 1]);
        if (high < 0 || low < 0) {
            ThrowInvalid();
        }
        bytes[digit / 2] = static_cast<std::uint8_t>(high << 4 | low);
        pos += 2;
    }
    if (pos != text.size()) {
        ThrowInvalid();
    }
    return Guid(bytes);
}

Guid::Bytes Guid::ToByteArray() const { return SwapGroups(bytes_); }

Guid Guid::FromByteArray(const Bytes& wire) { return Guid(SwapGroups(wire)); }

std::string ToString(const Guid& guid) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    const auto& bytes = guid.GetBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

std::ostream& operator<<(std::ostream& out, const Guid& guid) { return out << ToString(guid); }

}  // namespace kcx::types

std::size_t std::hash<kcx::types::Guid>::operator()(const kcx::types::Guid& guid) const noexcept {
    std::size_t seed = 0;
    for (const auto byte : guid.GetBytes()) {
        seed = seed * 131 + byte;
    }
    return seed;
}
