/*
 * Converts between raw bytes and hexadecimal text, for building and printing wire data in the
 * tests.
 */
#include "support/bytes.h"

#include <stdexcept>

namespace kcx::testing {

std::string Hex(std::string_view text) {
    std::string out;
    // -1 means no high nibble is waiting. Spaces are skipped even inside a byte, so "0 A" gives
    // 0x0A just as "0A" does.
    int pending = -1;
    for (const char c : text) {
        if (c == ' ') {
            continue;
        }
        int value = 0;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else {
            throw std::invalid_argument("bad hex text");
        }
        if (pending < 0) {
            pending = value;
        } else {
            // A high nibble of 0xA and a low nibble of 0x5 give (10 << 4) | 5 = 0xA5.
            out.push_back(static_cast<char>(pending << 4 | value));
            pending = -1;
        }
    }
    if (pending >= 0) {
        throw std::invalid_argument("odd hex text");
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // Casting to unsigned char keeps bytes of 0x80 and above from indexing kDigits with a
        // negative value; 0xA5 prints as "A5".
        const auto byte = static_cast<unsigned char>(c);
        if (!out.empty()) {
            out.push_back(' ');
        }
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

}  // namespace kcx::testing
