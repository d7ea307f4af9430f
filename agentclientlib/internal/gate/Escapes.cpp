#include "internal/gate/Escapes.h"

#include <algorithm>

#include "internal/HexDigit.h"
#include "internal/gate/CodePoints.h"
#include "internal/gate/HtmlNames.h"

namespace agentclientlib::internal::gate {

namespace {

int HexValue(std::uint32_t c) { return c < 0x80 ? HexDigitValue(static_cast<unsigned char>(c)) : -1; }

bool IsAsciiAlnum(std::uint32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

SEscape Character(std::size_t length, std::uint32_t value) {
    SEscape escape;
    escape.length = static_cast<std::uint8_t>(length);
    escape.count = 1;
    escape.values[0] = value;
    return escape;
}

SEscape Byte(std::size_t length, std::uint32_t value) {
    SEscape escape = Character(length, value);
    escape.byte = true;
    return escape;
}

// `digits` hexadecimal digits from points[from]; -1 if they are not all there.
long Hex(const std::uint32_t* points, std::size_t count, std::size_t from, std::size_t digits) {
    if (from + digits > count) return -1;
    long value = 0;
    for (std::size_t i = from; i < from + digits; ++i) {
        const int digit = HexValue(points[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

SEscape ReadBackslash(const std::uint32_t* p, std::size_t count) {
    if (count < 2) return {};
    switch (p[1]) {
        case '"':
        case '\\':
        case '/':
        case '\'':
            return Character(2, p[1]);
        case 'b':
            return Character(2, '\b');
        case 'f':
            return Character(2, '\f');
        case 'n':
            return Character(2, '\n');
        case 'r':
            return Character(2, '\r');
        case 't':
            return Character(2, '\t');
        case 'x': {
            const long value = Hex(p, count, 2, 2);
            return value < 0 ? SEscape{} : Byte(4, static_cast<std::uint32_t>(value));
        }
        case 'U': {
            const long value = Hex(p, count, 2, 8);
            return value < 0 || value > 0x10FFFF ? SEscape{} : Character(10, static_cast<std::uint32_t>(value));
        }
        case 'u': {
            if (count > 2 && p[2] == '{') {
                // \u{H...}: one to six digits.
                long value = 0;
                std::size_t at = 3;
                for (; at < count && at < 9 && HexValue(p[at]) >= 0; ++at) value = value * 16 + HexValue(p[at]);
                if (at == 3 || at >= count || p[at] != '}' || value > 0x10FFFF) return {};
                return Character(at + 1, static_cast<std::uint32_t>(value));
            }
            const long value = Hex(p, count, 2, 4);
            return value < 0 ? SEscape{} : Character(6, static_cast<std::uint32_t>(value));
        }
        default:
            // Any other character stands for itself.
            return Character(2, p[1]);
    }
}

SEscape ReadPercent(const std::uint32_t* p, std::size_t count) {
    if (count > 1 && (p[1] == 'u' || p[1] == 'U')) {
        const long value = Hex(p, count, 2, 4);
        if (value >= 0) return Character(6, static_cast<std::uint32_t>(value));
    }
    const long value = Hex(p, count, 1, 2);
    return value < 0 ? SEscape{} : Byte(3, static_cast<std::uint32_t>(value));
}

SEscape ReadNumericReference(const std::uint32_t* p, std::size_t count) {
    // p[0] '&', p[1] '#'.
    const bool hex = count > 2 && (p[2] == 'x' || p[2] == 'X');
    std::size_t at = hex ? 3 : 2;
    const std::size_t first = at;
    const std::size_t most = hex ? 6 : 7;
    std::uint32_t value = 0;
    for (; at < count && at - first < most; ++at) {
        const int digit = hex ? HexValue(p[at]) : (p[at] >= '0' && p[at] <= '9' ? static_cast<int>(p[at] - '0') : -1);
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (at == first) return {};
    // More digits than a character has: no reference a server writes.
    if (at < count && (hex ? HexValue(p[at]) >= 0 : (p[at] >= '0' && p[at] <= '9'))) return {};
    // A UTF-16 half stands as itself: whoever reads on joins it with its pair.
    if (value == 0 || value > 0x10FFFF) return {};
    // As a browser reads them, the bytes 0x80-0x9F stand for Windows-1252's letters.
    if (value >= 0x80 && value <= 0x9F) value = LetterOfByte(static_cast<unsigned char>(value));
    const bool semicolon = at < count && p[at] == ';';
    return Character(at + (semicolon ? 1 : 0), value);
}

// The letters and digits of a name after '&', at most kMaxHtmlName.
std::size_t NameAt(const std::uint32_t* p, std::size_t count, char* name) {
    std::size_t length = 0;
    while (length < kMaxHtmlName && 1 + length < count && IsAsciiAlnum(p[1 + length])) {
        name[length] = static_cast<char>(p[1 + length]);
        ++length;
    }
    return length;
}

// The longest legacy name at the start of the name, read without ';'.
SEscape BareName(const char* name, std::size_t length) {
    for (std::size_t k = std::min(length, kMaxBareHtmlName); k > 0; --k) {
        const SHtmlName* found = FindHtmlName(std::string_view(name, k));
        if (found != nullptr && found->bare) return Character(k + 1, found->first);
    }
    return {};
}

// `bare`: as a writer that leaves out the ';' of every legacy name reads: a legacy name that a
// ';' follows stands without it.
SEscape ReadHtml(const std::uint32_t* p, std::size_t count, bool bare) {
    if (count < 2) return {};
    if (p[1] == '#') return ReadNumericReference(p, count);
    char name[kMaxHtmlName + 1];
    const std::size_t length = NameAt(p, count, name);
    if (length == 0) return {};
    const bool semicolon = 1 + length < count && p[1 + length] == ';';
    if (semicolon) {
        if (const SHtmlName* found = FindHtmlName(std::string_view(name, length))) {
            if (bare && found->bare) return Character(length + 1, found->first);
            SEscape escape = Character(length + 2, found->first);
            if (found->second != 0) escape.values[escape.count++] = found->second;
            return escape;
        }
    }
    // The longest legacy name that stands there without ';'.
    return BareName(name, length);
}

// The letters from points[0] whose bytes in Windows-1252 or ISO-8859-1 make one UTF-8
// character of two to four bytes.
SEscape ReadMojibake(const std::uint32_t* p, std::size_t count) {
    // The letters' bytes read as UTF-8 up to the first character handed on: one of several bytes
    // is the escape, one of a single byte (the lead read as a letter) none.
    CUtf8Reader reader;
    SEscape escape;
    bool handedOn = false;
    for (std::size_t k = 0; k < count && k < 4 && !handedOn; ++k) {
        const int byte = ByteOfLetter(p[k]);
        if (byte < 0) return {};
        reader.Push(static_cast<unsigned char>(byte), 0, [&](std::uint32_t point, Offset, std::uint8_t bytes) {
            if (!handedOn && bytes > 1) escape = Character(bytes, point);
            handedOn = true;
        });
    }
    return escape;
}

}  // namespace

SEscape ReadEscape(EFamily family, const std::uint32_t* points, std::size_t count) {
    if (count == 0 || !IsOpener(family, points[0])) return {};
    switch (family) {
        case EFamily::Backslash:
            return ReadBackslash(points, count);
        case EFamily::Percent:
            return ReadPercent(points, count);
        case EFamily::Html:
            return ReadHtml(points, count, false);
        case EFamily::HtmlBare:
            return ReadHtml(points, count, true);
        case EFamily::Mojibake:
            return ReadMojibake(points, count);
    }
    return {};
}

bool BareNameBeforeSemicolon(const std::uint32_t* points, std::size_t count) {
    return ReadHtml(points, count, true).length != ReadHtml(points, count, false).length;
}

}  // namespace agentclientlib::internal::gate
