/*
 * Builds and inspects byte vectors for golden-byte tests. HexBytes parses spaced hex with quoted
 * text into bytes, and Concat joins pieces. ToBuffer and ContentBytes move bytes into and out of a
 * ResizableBuffer. ToHex prints bytes back in the spacing HexBytes reads, so mismatches show as
 * readable hex.
 */
#pragma once

// Byte helpers for the endpoint layer's golden-byte tests.

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <kcx/resizable_buffer.h>

namespace kcx::endpoint_testing {

using Bytes = std::vector<std::uint8_t>;

// "22 18 01 41" plus quoted text: "18 03 'abc'" gives 18 03 61 62 63.
inline Bytes HexBytes(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '\'') {
            // Quoted text runs to the next quote and is copied byte for byte without its quotes;
            // an unclosed quote throws std::invalid_argument.
            const auto end = text.find('\'', i + 1);
            if (end == std::string_view::npos) {
                throw std::invalid_argument("unterminated text");
            }
            out.insert(out.end(), text.begin() + i + 1, text.begin() + end);
            i = end + 1;
        } else {
            // Each hex token is the next two characters, so "0A" gives 0x0A; a token that isn't
            // hex makes std::stoul throw.
            out.push_back(static_cast<std::uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

inline Bytes ContentBytes(const ResizableBuffer& buffer) {
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

inline ResizableBuffer ToBuffer(const Bytes& bytes, std::size_t headRoom = 128) {
    ResizableBuffer buffer(bytes.size(), headRoom);
    if (!bytes.empty()) {
        buffer.Write(bytes.data(), bytes.size());
    }
    // Rewinds to the start so that code reading the buffer sees the bytes just written.
    buffer.SetPosition(0);
    return buffer;
}

inline std::string ToHex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (auto b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        // High nibble first: 0x3A prints as "3A", and bytes are joined by single spaces, as in "18
        // 03".
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

}  // namespace kcx::endpoint_testing
