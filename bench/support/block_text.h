#pragma once

// A file block as the backup agent answers a read of it: random bytes written as a JSON array of
// byte values (an 8 MiB block makes about 30 MB of text).

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace velmora::bench {

// The same bytes in every run.
inline std::vector<std::uint8_t> RandomBlock(std::size_t size) {
    std::vector<std::uint8_t> block(size);
    std::mt19937 random(42);
    for (auto& byte : block) {
        byte = static_cast<std::uint8_t>(random());
    }
    return block;
}

inline std::string ByteArrayText(const std::vector<std::uint8_t>& block) {
    std::string text = "[";
    text.reserve(block.size() * 4 + 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i != 0) {
            text += ',';
        }
        text += std::to_string(block[i]);
    }
    text += ']';
    return text;
}

}  // namespace velmora::bench
