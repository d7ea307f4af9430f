#pragma once

// Characters as the gate compares them. Guarantees:
// - every byte of a text is read: a valid UTF-8 sequence as its character, the three-byte forms
//   of UTF-16 surrogates too, and any other byte as the Windows-1252 letter it stands for (which
//   is ISO-8859-1's beyond 0x9F), so that an answer written in another character set than UTF-8
//   still shows a secret's letters;
// - a high and a low surrogate side by side are one character, however each was written;
// - a blank and a '+' are the same character (a form encoder writes one for the other).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace agentclientlib::internal::gate {

// Offsets into the text read: what the gate reads is bounded far below 4 GiB.
using Offset = std::uint32_t;

constexpr std::uint32_t Canonical(std::uint32_t point) { return point == ' ' ? '+' : point; }

constexpr bool IsHighSurrogate(std::uint32_t point) { return point >= 0xD800 && point <= 0xDBFF; }
constexpr bool IsLowSurrogate(std::uint32_t point) { return point >= 0xDC00 && point <= 0xDFFF; }
constexpr std::uint32_t JoinSurrogates(std::uint32_t high, std::uint32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The letter a byte that is not part of UTF-8 stands for in Windows-1252 (ISO-8859-1 beyond
// 0x9F; the five bytes that Windows-1252 leaves free stand for the C1 controls).
std::uint32_t LetterOfByte(unsigned char byte);

// Whether a byte of 0x80 or above stands for the character in Windows-1252 (or ISO-8859-1).
bool IsWindows1252Letter(std::uint32_t point);

// The byte that stands for the character in Windows-1252 or ISO-8859-1 (both read back: 0x80
// for U+20AC and for U+0080); -1 for a character neither has.
int ByteOfLetter(std::uint32_t point);

// Bytes to characters, as a stream: each character is handed on with the place of its first
// byte and the number of its bytes (`Emit(point, begin, bytes)`: 1 for a letter of one byte).
class CUtf8Reader {
public:
    template <class Emit>
    void Push(unsigned char byte, Offset begin, Emit&& emit) {
        if (m_need == 0) {
            if (byte < 0x80) {
                emit(std::uint32_t{byte}, begin, std::uint8_t{1});
                return;
            }
            const int more = byte >= 0xF0 && byte <= 0xF4   ? 3
                             : byte >= 0xE0 && byte <= 0xEF ? 2
                             : byte >= 0xC2 && byte <= 0xDF ? 1
                                                            : 0;
            if (more == 0) {
                emit(LetterOfByte(byte), begin, std::uint8_t{1});
                return;
            }
            m_code = byte & (0x3F >> more);
            m_need = static_cast<std::uint8_t>(more);
            m_have = 0;
            Hold(byte, begin);
            return;
        }
        if ((byte & 0xC0) != 0x80) {
            Strays(emit);
            Push(byte, begin, emit);
            return;
        }
        m_code = (m_code << 6) | (byte & 0x3Fu);
        Hold(byte, begin);
        if (--m_need != 0) return;
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (m_code < kLeast[m_have] || m_code > 0x10FFFF) {
            Strays(emit);
            return;
        }
        const std::uint8_t bytes = m_have;
        m_have = 0;
        emit(m_code, m_begins[0], bytes);
    }

    // The end of the bytes: a sequence cut short is its bytes' letters.
    template <class Emit>
    void Flush(Emit&& emit) {
        Strays(emit);
    }

    bool Idle() const { return m_need == 0; }

private:
    void Hold(unsigned char byte, Offset begin) {
        m_bytes[m_have] = byte;
        m_begins[m_have] = begin;
        ++m_have;
    }

    template <class Emit>
    void Strays(Emit& emit) {
        const std::uint8_t have = m_have;
        m_have = 0;
        m_need = 0;
        for (std::uint8_t i = 0; i < have; ++i) emit(LetterOfByte(m_bytes[i]), m_begins[i], std::uint8_t{1});
    }

    std::uint32_t m_code = 0;
    std::uint8_t m_need = 0;
    std::uint8_t m_have = 0;
    unsigned char m_bytes[4] = {};
    Offset m_begins[4] = {};
};

// The character in UTF-8 (a surrogate as its three bytes).
void AppendUtf8(std::string& out, std::uint32_t point);

}  // namespace agentclientlib::internal::gate
