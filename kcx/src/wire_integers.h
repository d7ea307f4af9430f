#pragma once

// Little-endian integers and fixed sizes of the endpoint layer's wire formats.

#include <cstdint>

namespace kcx::detail {

// Bytes ahead of a method-invoke packet in its payload: zero when sent, skipped when read.
inline constexpr int kInvokeReservedBytes = 4;

inline void PutLe32(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

inline void PutLe64(unsigned char* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

inline std::uint32_t GetLe32(const unsigned char* in) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}

inline std::uint64_t GetLe64(const unsigned char* in) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}

// Stream ids travel negated; unsigned arithmetic keeps INT32_MIN defined.
inline std::uint32_t NegateStreamId(std::int32_t id) { return 0u - static_cast<std::uint32_t>(id); }

}  // namespace kcx::detail
