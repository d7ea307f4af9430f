#include "scopes/fileLevelRestore/JsonByteArray.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define AGENTCLIENTLIB_BYTE_ARRAY_WIDE 1
#endif

#include "internal/HugePages.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal {

namespace {

// The codes of dto::ParsingError.
constexpr int kMalformed = 1;
constexpr int kWrongValue = 2;
constexpr int kTopLevelNull = 3;

inline bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The commas of a text, counted 16 bytes at a time where SSE2 is there (the x86-64 baseline).
std::size_t CountByteArrayCommas(std::string_view text) {
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    while (text.size() - at >= 16) {
        // Each lane counts up to 255 matches before the lanes are summed.
        const std::size_t rounds = std::min<std::size_t>((text.size() - at) / 16, 255);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t i = 0; i < rounds; ++i, at += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, comma));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    return count +
           static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), ','));
}

// The 64 characters at `p`: bit i of `commas` is set when p[i] is a comma, bit i of
// `others` when it is neither a comma nor a digit.
struct SByteArrayBlockMasks {
    std::uint64_t commas;
    std::uint64_t others;
};

SByteArrayBlockMasks ByteArrayBlockMasks(const char* p) {
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    std::uint64_t commas = 0;
    std::uint64_t fitting = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i isComma = _mm_cmpeq_epi8(chunk, comma);
        // Signed compares: bytes from 0x80 up are negative and so no digit.
        const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(chunk, belowZero), _mm_cmplt_epi8(chunk, aboveNine));
        commas |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isComma))) << (16 * i);
        fitting |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(isComma, isDigit))))
                   << (16 * i);
    }
    return {commas, ~fitting};
#else
    std::uint64_t commas = 0;
    std::uint64_t others = 0;
    for (int i = 0; i < 64; ++i) {
        commas |= static_cast<std::uint64_t>(p[i] == ',') << i;
        others |= static_cast<std::uint64_t>(p[i] != ',' && !IsDigit(p[i])) << i;
    }
    return {commas, others};
#endif
}

// The value of the `length` (1-3) digits at `p`, all three digits combined at once: the
// digits are placed at the low end of a four-digit number "0ddd" whose first digit is the
// lowest byte, and pairs of digits are then joined by multiplication.
inline unsigned ByteArrayElementValue(const char* p, std::size_t length) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const std::uint32_t word = static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
                               static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24;
    const std::uint32_t digits = (word - 0x30303030u) << (8 * (4 - length));
    const std::uint32_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;
    return (pairs * 100 + (pairs >> 16)) & 0xFFFFu;
}

#if defined(AGENTCLIENTLIB_BYTE_ARRAY_WIDE)
#define AGENTCLIENTLIB_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt")))

// Bit i set where p[i] is a digit.
AGENTCLIENTLIB_WIDE_TARGET inline __mmask64 WideDigits(__m512i chars) {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(chars, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
}

// The 64 characters at `p` as a whole, when they are nothing but elements "d," as the
// element-by-element reader takes them (the element before the first comma may have begun up
// to three characters before `p`, which must be readable) and at most three digits follow the
// last comma: their values written from `out` on (`out` moved past them) and the mask of the
// commas returned. Else
// nothing is written and 0 returned. Every element's value is worked out at its comma from the
// characters before it: the run of digits ending there is the element (what precedes an
// element is never a digit).
AGENTCLIENTLIB_WIDE_TARGET std::uint64_t ReadWideByteBlock(const char* p, std::uint8_t*& out) {
    const __m512i chars = _mm512_loadu_si512(p);
    const __mmask64 commas = _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8(','));
    if ((commas | WideDigits(chars)) != ~__mmask64{0} || std::countl_zero(commas) > 3) return 0;
    // back[k] holds at i the character i - 1 - k.
    const __m512i back0 = _mm512_loadu_si512(p - 1);
    const __m512i back1 = _mm512_loadu_si512(p - 2);
    const __m512i back2 = _mm512_loadu_si512(p - 3);
    const __m512i back3 = _mm512_loadu_si512(p - 4);
    // runK: the K characters before i are all digits.
    const __mmask64 run1 = WideDigits(back0);
    const __mmask64 run2 = run1 & WideDigits(back1);
    const __mmask64 run3 = run2 & WideDigits(back2);
    const __mmask64 run4 = run3 & WideDigits(back3);
    const __m512i zero = _mm512_set1_epi8('0');
    const __m512i ones = _mm512_maskz_sub_epi8(run1, back0, zero);
    const __m512i tens = _mm512_maskz_sub_epi8(run2, back1, zero);
    const __m512i hundreds = _mm512_maskz_sub_epi8(run3, back2, zero);
    // ones + 10 * tens, at most 99: fits a byte.
    const __m512i twice = _mm512_add_epi8(tens, tens);
    const __m512i eightTimes = _mm512_add_epi8(_mm512_add_epi8(twice, twice), _mm512_add_epi8(twice, twice));
    const __m512i low = _mm512_add_epi8(ones, _mm512_add_epi8(eightTimes, twice));
    const __mmask64 hundred = _mm512_cmpeq_epi8_mask(hundreds, _mm512_set1_epi8(1));
    const __mmask64 twoHundred = _mm512_cmpeq_epi8_mask(hundreds, _mm512_set1_epi8(2));
    const __mmask64 aboveByte = _mm512_cmpgt_epu8_mask(hundreds, _mm512_set1_epi8(2)) |
                                (twoHundred & _mm512_cmpgt_epu8_mask(low, _mm512_set1_epi8(55)));
    const __mmask64 leadingZero =
        (run2 & ~run3 & _mm512_cmpeq_epi8_mask(back1, zero)) | (run3 & _mm512_cmpeq_epi8_mask(back2, zero));
    if ((commas & (~run1 | run4 | aboveByte | leadingZero)) != 0) return 0;
    __m512i values = _mm512_mask_add_epi8(low, hundred, low, _mm512_set1_epi8(100));
    values = _mm512_mask_add_epi8(values, twoHundred, values, _mm512_set1_epi8(static_cast<char>(200)));
    _mm512_mask_compressstoreu_epi8(out, commas, values);
    out += _mm_popcnt_u64(commas);
    return commas;
}

// The commas of a text, 64 characters at a time.
AGENTCLIENTLIB_WIDE_TARGET std::size_t CountWideCommas(std::string_view text) {
    std::size_t count = 0;
    std::size_t at = 0;
    for (; text.size() - at >= 64; at += 64) {
        const __m512i chunk = _mm512_loadu_si512(text.data() + at);
        count += static_cast<std::size_t>(_mm_popcnt_u64(_mm512_cmpeq_epi8_mask(chunk, _mm512_set1_epi8(','))));
    }
    return count +
           static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), ','));
}

bool HasWideByteBlocks() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
    return has;
}
#else
bool HasWideByteBlocks() { return false; }
std::size_t CountWideCommas(std::string_view text) { return CountByteArrayCommas(text); }
#endif

// Reads elements "d," (one to three digits, no leading zero, at most 255, then a comma) from
// `at` on, 64 characters at a time, as long as the text is nothing else, and writes their
// values from `out` on. Stops at the start of the first element it leaves to the
// element-by-element reader (anything else, a last element, or the last few characters of
// the text) and returns that position and the end of what it wrote. The bytes it writes are
// exactly what that reader would make of the same elements.
std::pair<std::size_t, std::uint8_t*> ReadCompactByteRun(std::string_view text, std::size_t at, std::uint8_t* out,
                                                         bool wide) {
    const char* const data = text.data();
    std::size_t start = at;
    std::size_t block = at;
    // An element's value is read four characters at a time: a block is taken only when the
    // three characters after it are part of the text too.
    while (text.size() - block >= 64 + 3) {
#if defined(AGENTCLIENTLIB_BYTE_ARRAY_WIDE)
        // The wide reader looks four characters back.
        if (wide && block >= 4) {
            if (const std::uint64_t commas = ReadWideByteBlock(data + block, out); commas != 0) {
                start = block + 64 - static_cast<std::size_t>(std::countl_zero(commas));
                block += 64;
                continue;
            }
        }
#else
        (void)wide;
#endif
        const SByteArrayBlockMasks masks = ByteArrayBlockMasks(data + block);
        // Elements that end before the first other character are still taken.
        std::uint64_t commas = masks.commas;
        if (masks.others != 0) {
            commas &= (masks.others & (0 - masks.others)) - 1;
        }
        while (commas != 0) {
            const std::size_t comma = block + static_cast<std::size_t>(std::countr_zero(commas));
            commas &= commas - 1;
            const std::size_t length = comma - start;
            if (length - 1 > 2) return {start, out};
            const unsigned value = ByteArrayElementValue(data + start, length);
            // One test for both: a leading zero, a number above a byte.
            if ((value > 255) | ((length > 1) & (data[start] == '0'))) return {start, out};
            *out++ = static_cast<std::uint8_t>(value);
            start = comma + 1;
        }
        if (masks.others != 0 || block + 64 - start > 3) return {start, out};
        block += 64;
    }
    return {start, out};
}

class CScanner {
public:
    CScanner(std::string_view json, bool compactRuns, bool wide)
        : m_text(json),
          m_compactRuns(compactRuns),
          m_wide(wide) {}

    // Room for the bytes comes from `place`, asked once for the most the array can hold:
    // exactly one byte more than its commas, or without counting them (the text is then read
    // once) one byte per two characters of the rest of the text, which no array outgrows (an
    // element takes a character and each further one a comma too).
    std::size_t Read(const ByteRoom& place, bool countCommas = true) {
        SkipSpace();
        if (Literal("null")) {
            SkipSpace();
            if (m_at != m_text.size()) Fail("unexpected text after the JSON value");
            throw dto::ParsingError("The JSON body is null.", kTopLevelNull, 0);
        }
        Expect('[', "expected '[' at the start of a list of bytes");
        // Room for all, written in place.
        const std::string_view rest = m_text.substr(m_at);
        const std::size_t most =
            !countCommas ? (rest.size() + 1) / 2 : (m_wide ? CountWideCommas(rest) : CountByteArrayCommas(rest)) + 1;
        std::uint8_t* const begin = place(most);
        std::uint8_t* out = begin;
        bool sawNull = false;
        SkipSpace();
        if (!Consume(']')) {
            for (;;) {
                if (m_compactRuns) std::tie(m_at, out) = ReadCompactByteRun(m_text, m_at, out, m_wide);
                SkipSpace();
                if (Literal("null")) {
                    sawNull = true;
                    *out++ = 0;
                } else {
                    *out++ = Byte();
                }
                SkipSpace();
                if (Consume(',')) continue;
                Expect(']', "expected ',' or ']' in a list of bytes");
                break;
            }
        }
        SkipSpace();
        if (m_at != m_text.size()) Fail("unexpected text after the list of bytes");
        // The whole body is read first: a malformed body is a parsing error wherever the
        // null stands.
        if (sawNull) throw std::runtime_error("Can't get value from nullptr pointer");
        return static_cast<std::size_t>(out - begin);
    }

private:
    std::uint8_t Byte() {
        const std::size_t start = m_at;
        unsigned value = 0;
        std::size_t digits = 0;
        while (m_at < m_text.size() && IsDigit(m_text[m_at]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(m_text[m_at] - '0');
            ++m_at;
            ++digits;
        }
        if (digits == 0) Fail("expected a number 0-255 in a list of bytes");
        if (digits > 1 && m_text[start] == '0') Fail("a number with a leading zero");
        if (m_at < m_text.size() && (m_text[m_at] == '.' || m_text[m_at] == 'e' || m_text[m_at] == 'E'))
            throw dto::ParsingError("A byte must be an integer, at " + std::to_string(start) + ".", kWrongValue, 0);
        if (digits > 3 || value > 255 || (m_at < m_text.size() && IsDigit(m_text[m_at])))
            throw dto::ParsingError("Number at " + std::to_string(start) + " is out of the range of a byte.",
                                    kWrongValue, 0);
        return static_cast<std::uint8_t>(value);
    }

    void SkipSpace() {
        while (m_at < m_text.size() && IsSpace(m_text[m_at])) ++m_at;
    }
    bool Consume(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void Expect(char c, const char* what) {
        if (!Consume(c)) Fail(what);
    }
    bool Literal(std::string_view word) {
        if (m_at == m_text.size() || m_text[m_at] != word.front() || m_text.compare(m_at, word.size(), word) != 0)
            return false;
        m_at += word.size();
        return true;
    }
    [[noreturn]] void Fail(const char* what) {
        throw dto::ParsingError(std::string("Malformed JSON body: ") + what + " at " + std::to_string(m_at) + ".",
                                kMalformed, m_at);
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    const bool m_compactRuns;
    const bool m_wide;
};

// A vector of the bytes, on huge pages when it is large.
std::vector<std::uint8_t> ReadIntoVector(CScanner scanner) {
    std::vector<std::uint8_t> bytes;
    const std::size_t count = scanner.Read([&bytes](std::size_t most) {
        ReserveHugePages(bytes, most);
        bytes.resize(most);
        return bytes.data();
    });
    bytes.resize(count);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> ReadJsonByteArray(std::string_view json) {
    return ReadIntoVector(CScanner(json, true, HasWideByteBlocks()));
}

std::size_t ReadJsonByteArrayInto(std::string_view json, const ByteRoom& place) {
    return CScanner(json, true, HasWideByteBlocks()).Read(place, false);
}

std::vector<std::uint8_t> ReadJsonByteArrayNarrow(std::string_view json) {
    return ReadIntoVector(CScanner(json, true, false));
}

std::vector<std::uint8_t> ReadJsonByteArrayElementwise(std::string_view json) {
    return ReadIntoVector(CScanner(json, false, false));
}

}  // namespace agentclientlib::internal
