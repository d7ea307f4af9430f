/*
 * Percent-encodes and decodes byte strings for URIs through two C-linkage functions. Encoding
 * looks up each byte in a table built at compile time. The table holds nothing for a byte that
 * stays and the byte's %HH form otherwise. Decoding turns each percent sign followed by two hex
 * digits of either case into one byte and copies everything else.
 */
#include <array>
#include <cstddef>

#include "internal/CommonDataConv.h"
#include "internal/HexDigit.h"

namespace {

// One entry per byte: empty for a byte that stays, else its three output characters.
// The unreserved set of RFC 3986 stays; everything else, NUL and bytes from 0x80 up
// included, is escaped.
struct SEncodeTable {
    std::array<std::array<char, 4>, 256> entries{};

    constexpr SEncodeTable() {
        for (int byte = 0; byte < 256; ++byte) {
            const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                    (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                    byte == '~';
            // Example: a space (0x20) becomes %20, and 0xE9 becomes %E9, always with upper-case
            // digits.
            if (!unreserved)
                entries[byte] = {'%', agentclientlib::internal::kHexDigitsUpper[byte >> 4],
                                 agentclientlib::internal::kHexDigitsUpper[byte & 0x0F], '\0'};
        }
    }
};

constexpr SEncodeTable kEncodeTable;

}  // namespace

// The output must hold 3 × length + 1 characters. The count returned excludes the terminating NUL.
extern "C" std::size_t uri_percent_encode(const unsigned char* input, std::size_t length, char* output) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto& entry = kEncodeTable.entries[input[i]];
        if (entry[0] == '\0') {
            output[written++] = static_cast<char>(input[i]);
        } else {
            output[written++] = entry[0];
            output[written++] = entry[1];
            output[written++] = entry[2];
        }
    }
    output[written] = '\0';
    return written;
}

extern "C" std::size_t uri_percent_decode(const unsigned char* input, std::size_t length, char* output) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < length) {
        // A percent sign without two hex digits after it, such as %4g or one within the last two
        // bytes, is copied as it is. The output needs length + 1 characters, and a decoded %00
        // puts a NUL inside it, so the returned count gives the real length.
        if (input[i] == '%' && i + 2 < length) {
            const int high = agentclientlib::internal::HexDigitValue(input[i + 1]);
            const int low = agentclientlib::internal::HexDigitValue(input[i + 2]);
            if (high >= 0 && low >= 0) {
                output[written++] = static_cast<char>((high << 4) | low);
                i += 3;
                continue;
            }
        }
        output[written++] = static_cast<char>(input[i++]);
    }
    output[written] = '\0';
    return written;
}
