/*
 * Maps bytes that are not part of UTF-8 to the Windows-1252 letters they stand for and back, and
 * writes a character as UTF-8. LetterOfByte reads a 32-entry table for 0x80-0x9F and hands every
 * other byte on as itself; ByteOfLetter inverts it by searching that range.
 */
#include "internal/gate/CodePoints.h"

namespace agentclientlib::internal::gate {

std::uint32_t LetterOfByte(unsigned char byte) {
    // Windows-1252 from 0x80 to 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for themselves.
    static constexpr std::uint16_t kWindows1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    if (byte >= 0x80 && byte <= 0x9F) return kWindows1252[byte - 0x80];
    return byte;
}

int ByteOfLetter(std::uint32_t point) {
    // Every point up to 0xFF is its own byte, so only higher points search the table, at most 32
    // steps.
    if (point <= 0xFF) return static_cast<int>(point);
    for (unsigned byte = 0x80; byte < 0xA0; ++byte)
        if (LetterOfByte(static_cast<unsigned char>(byte)) == point) return static_cast<int>(byte);
    return -1;
}

// The lower bound keeps ASCII from counting as a Windows-1252 letter.
bool IsWindows1252Letter(std::uint32_t point) { return point >= 0x80 && ByteOfLetter(point) >= 0; }

void AppendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace agentclientlib::internal::gate
