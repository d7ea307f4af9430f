#include "internal/AnswerGate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "internal/EscapeForms.h"
#include "internal/HexDigit.h"

namespace agentclientlib::internal {

namespace {

// Offsets into the answer: answers are capped far below 4 GiB.
using Offset = std::uint32_t;

constexpr std::string_view kSecretFields[] = {"password", "secret", "secretAccessKey", "sharedKey"};

bool IsSecretField(std::string_view key) {
    return std::find(std::begin(kSecretFields), std::end(kSecretFields), key) != std::end(kSecretFields);
}

// Characters of a secret that give it away.
constexpr std::size_t kRunLength = 8;
// Decodings of decodings followed (quoting in JSON eight times over, then encoded twice...).
constexpr std::size_t kMaxLevels = 16;
// Code points each level remembers: enough for a run and for `"secretAccessKey"`, and for what
// a new level takes over from the one below it while an escape is read.
constexpr std::size_t kRingSize = 64;
// Forms of one secret looked for: as given and its own decodings.
constexpr std::size_t kMaxSecretForms = 16;
// Values of secret fields found in an answer and looked for elsewhere in it.
constexpr std::size_t kMaxFoundValues = 64;
constexpr std::size_t kMaxFoundValueSize = 1024;

// Code points above Unicode's stand for bytes that are not UTF-8.
constexpr std::uint32_t kStrayByte = 0x110000;

// A form encoder writes a blank as '+': the two compare equal.
constexpr std::uint32_t Canonical(std::uint32_t point) { return point == ' ' ? '+' : point; }

constexpr std::uint64_t kHashBase = 0x100000001B3ull * 0x9E3779B97F4A7C15ull | 1;

struct SSpan {
    Offset begin;
    Offset end;
};

// ---- bytes to code points -------------------------------------------------------------

// A unit of a level's text: a byte, with the bytes of the answer it stands for.
struct SByteUnit {
    unsigned char byte;
    bool decoded;  // it came out of an escape of the level below
    Offset begin;
    Offset end;
};

struct SPoint {
    std::uint32_t point;
    bool decoded;
    Offset begin;
    Offset end;
};

// UTF-8 to code points, as a stream. A byte that is not part of a valid sequence stands for
// itself (kStrayByte + byte). The three-byte forms of UTF-16 surrogates are read, and a pair
// (two \u escapes decoded one by one) is joined into its character.
class CUtf8Reader {
public:
    template <class Emit>
    void Push(const SByteUnit& unit, Emit&& emit) {
        const unsigned char byte = unit.byte;
        if (m_need == 0) {
            if (byte < 0x80) {
                Point({byte, unit.decoded, unit.begin, unit.end}, emit);
                return;
            }
            const int more = byte >= 0xF0 && byte <= 0xF4 ? 3 : byte >= 0xE0 && byte <= 0xEF ? 2 : byte >= 0xC2 && byte <= 0xDF ? 1 : 0;
            if (more == 0) {
                Point({kStrayByte + byte, unit.decoded, unit.begin, unit.end}, emit);
                return;
            }
            m_code = byte & (0x3F >> more);
            m_need = static_cast<std::uint8_t>(more);
            m_have = 0;
            m_units[m_have++] = unit;
            return;
        }
        if ((byte & 0xC0) != 0x80) {
            Strays(emit);
            Push(unit, emit);
            return;
        }
        m_code = (m_code << 6) | (byte & 0x3F);
        m_units[m_have++] = unit;
        if (--m_need != 0) return;
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (m_code < kLeast[m_have] || m_code > 0x10FFFF) {
            Strays(emit);
            return;
        }
        bool decoded = false;
        for (std::uint8_t i = 0; i < m_have; ++i) decoded |= m_units[i].decoded;
        Point({m_code, decoded, m_units[0].begin, unit.end}, emit);
        m_have = 0;
    }

    template <class Emit>
    void Flush(Emit&& emit) {
        Strays(emit);
        if (m_held) emit(m_high);
        m_held = false;
    }

    // What it holds comes from the level below it: nothing of it was decoded by this one.
    void ForgetDecoded() {
        for (std::uint8_t i = 0; i < m_have; ++i) m_units[i].decoded = false;
        m_high.decoded = false;
    }

private:
    template <class Emit>
    void Point(const SPoint& point, Emit& emit) {
        if (m_held) {
            m_held = false;
            if (point.point >= 0xDC00 && point.point <= 0xDFFF) {
                emit(SPoint{0x10000 + ((m_high.point - 0xD800) << 10) + (point.point - 0xDC00),
                            m_high.decoded || point.decoded, m_high.begin, point.end});
                return;
            }
            emit(m_high);
        }
        if (point.point >= 0xD800 && point.point <= 0xDBFF) {
            m_high = point;
            m_held = true;
            return;
        }
        emit(point);
    }

    template <class Emit>
    void Strays(Emit& emit) {
        const std::uint8_t have = m_have;
        m_have = 0;
        m_need = 0;
        for (std::uint8_t i = 0; i < have; ++i)
            Point({kStrayByte + m_units[i].byte, m_units[i].decoded, m_units[i].begin, m_units[i].end}, emit);
    }

    std::uint32_t m_code = 0;
    std::uint8_t m_need = 0;
    std::uint8_t m_have = 0;
    bool m_held = false;
    SByteUnit m_units[4] = {};
    SPoint m_high = {};
};

// The canonical code points of a text.
std::vector<std::uint32_t> PointsOf(std::string_view text) {
    std::vector<std::uint32_t> points;
    points.reserve(text.size());
    CUtf8Reader reader;
    const auto add = [&](const SPoint& point) { points.push_back(Canonical(point.point)); };
    for (const char c : text) reader.Push(SByteUnit{static_cast<unsigned char>(c), false, 0, 0}, add);
    reader.Flush(add);
    return points;
}

// ---- the runs of the secrets ----------------------------------------------------------

// Every run of kRunLength code points of each secret, and each secret shorter than that
// whole, by their polynomial hash (the hash a level keeps of what it read, so that the run
// ending at any point is looked up at once).
class CRunTable {
public:
    // Each form of the secret: as given and as its own escapes read (a secret that holds
    // "%41" or "&amp;" as characters stands in an answer decoded along with its quoting).
    void AddSecret(const std::string& secret) {
        std::vector<std::string> forms{secret};
        static constexpr unsigned kFamilies[] = {kAllEscapes, kBackslashEscapes, kPercentEscapes, kHtmlReferences};
        for (std::size_t i = 0; i < forms.size() && forms.size() < kMaxSecretForms; ++i)
            for (const unsigned families : kFamilies) {
                std::string decoded = DecodeEscapes(forms[i], families);
                if (forms.size() < kMaxSecretForms && std::find(forms.begin(), forms.end(), decoded) == forms.end())
                    forms.push_back(std::move(decoded));
            }
        for (const std::string& form : forms) AddForm(form);
    }

    void Finish() {
        std::size_t capacity = 16;
        while (capacity < m_runs.size() * 2) capacity *= 2;
        m_slots.assign(capacity, SRun{});
        m_mask = capacity - 1;
        for (const SRun& run : m_runs) Insert(run);
        m_runs.clear();
        m_runs.shrink_to_fit();
        std::sort(m_lengths.begin(), m_lengths.end(), std::greater<>());
        m_powers[0] = 1;
        for (std::size_t i = 1; i <= kRunLength; ++i) m_powers[i] = m_powers[i - 1] * kHashBase;
    }

    bool Empty() const { return m_lengths.empty(); }
    // Longest first: kRunLength, then the lengths of the shorter secrets.
    const std::vector<std::uint8_t>& Lengths() const { return m_lengths; }
    std::uint64_t Power(std::size_t length) const { return m_powers[length]; }

    // Whether the `length` code points before `end` in the ring, whose hash is `hash`, are a
    // run of a secret.
    template <class Ring>
    bool Holds(std::uint64_t hash, std::size_t length, const Ring& ring, std::uint64_t end) const {
        for (std::size_t slot = SlotOf(hash, length);; slot = (slot + 1) & m_mask) {
            const SRun& run = m_slots[slot];
            if (run.length == 0) return false;
            if (run.hash != hash || run.length != length) continue;
            bool same = true;
            for (std::size_t i = 0; i < length && same; ++i)
                same = ring[(end - length + i) & (kRingSize - 1)].point == m_points[run.at + i];
            if (same) return true;
        }
    }

private:
    struct SRun {
        std::uint64_t hash = 0;
        std::uint32_t at = 0;      // in m_points
        std::uint32_t length = 0;  // 0: a free slot
    };

    void AddForm(const std::string& form) {
        const std::vector<std::uint32_t> points = PointsOf(form);
        if (points.empty()) return;
        const auto base = static_cast<std::uint32_t>(m_points.size());
        m_points.insert(m_points.end(), points.begin(), points.end());
        const std::size_t length = std::min(points.size(), kRunLength);
        if (std::find(m_lengths.begin(), m_lengths.end(), length) == m_lengths.end())
            m_lengths.push_back(static_cast<std::uint8_t>(length));
        for (std::size_t at = 0; at + length <= points.size(); ++at) {
            std::uint64_t hash = 0;
            for (std::size_t i = 0; i < length; ++i) hash = hash * kHashBase + points[at + i] + 1;
            m_runs.push_back(SRun{hash, base + static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(length)});
        }
    }

    std::size_t SlotOf(std::uint64_t hash, std::size_t length) const {
        std::uint64_t x = hash ^ (length * 0xD6E8FEB86659FD93ull);
        x ^= x >> 32;
        x *= 0x9E3779B97F4A7C15ull;
        x ^= x >> 29;
        return static_cast<std::size_t>(x) & m_mask;
    }

    void Insert(const SRun& run) {
        for (std::size_t slot = SlotOf(run.hash, run.length);; slot = (slot + 1) & m_mask) {
            SRun& here = m_slots[slot];
            if (here.length == 0) {
                here = run;
                return;
            }
            if (here.hash == run.hash && here.length == run.length &&
                std::equal(m_points.begin() + here.at, m_points.begin() + here.at + here.length,
                           m_points.begin() + run.at))
                return;
        }
    }

    std::vector<std::uint32_t> m_points;
    std::vector<SRun> m_runs;  // until Finish
    std::vector<SRun> m_slots;
    std::size_t m_mask = 0;
    std::vector<std::uint8_t> m_lengths;
    std::uint64_t m_powers[kRunLength + 1] = {};
};

// ---- reading an answer through its escapes ------------------------------------------

// The answer is read as a stack of levels: level 0 is its bytes, level n+1 what level n reads
// with its escapes decoded (all families at once). A level exists from the first escape the
// one below it decodes; until then it would only see the same text again. Each level looks
// for runs of the secrets (only those that hold a character it decoded: the others its lower
// level found) and for secret fields written as JSON, and notes the bytes of the answer that
// they cover.
class CAnswerReader {
public:
    CAnswerReader(std::string_view text, const CRunTable& runs) : m_text(text), m_runs(runs) {
        m_levels.reserve(kMaxLevels);
        m_levels.emplace_back();
    }

    void Read() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_text.data());
        const auto size = static_cast<Offset>(m_text.size());
        // Every point of the answer itself is looked at: all count as decoded here.
        for (Offset i = 0; i < size; ++i) Push(0, SByteUnit{bytes[i], true, i, i + 1});
        Finish(0);
    }

    // The bytes to blot, in order, none overlapping or touching another.
    std::vector<SSpan> Spans() const {
        const auto byBegin = [](const SSpan& a, const SSpan& b) { return a.begin < b.begin; };
        std::vector<SSpan> all;
        std::size_t total = 0;
        for (const SLevel& level : m_levels) total += level.spans.size();
        all.reserve(total);
        for (const SLevel& level : m_levels) {
            const auto middle = static_cast<std::ptrdiff_t>(all.size());
            all.insert(all.end(), level.spans.begin(), level.spans.end());
            if (!m_unsorted) std::inplace_merge(all.begin(), all.begin() + middle, all.end(), byBegin);
        }
        if (m_unsorted) std::sort(all.begin(), all.end(), byBegin);
        std::vector<SSpan> merged;
        merged.reserve(all.size());
        for (const SSpan& span : all) {
            if (!merged.empty() && span.begin <= merged.back().end)
                merged.back().end = std::max(merged.back().end, span.end);
            else
                merged.push_back(span);
        }
        return merged;
    }

    // Where the values of secret fields stand in the answer.
    const std::vector<SSpan>& FieldValues() const { return m_values; }

private:
    enum class ERecord : std::uint8_t { Idle, AfterKey, AfterColon, InString, InNumber };

    // What a level knows of its text so far; copied whole to begin the level above it.
    struct SState {
        // The escape being read, for the level above.
        std::uint8_t pending = 0;
        SByteUnit escape[kMaxEscapeLength] = {};
        CUtf8Reader utf8;
        // The points read, with the hash of all of them.
        std::uint64_t hash = 0;
        std::uint64_t points = 0;
        std::uint64_t lastDecoded = 0;  // 1 + index of the last point that came out of an escape
        // A secret field written as JSON.
        ERecord record = ERecord::Idle;
        bool escaped = false;
        Offset valueBegin = 0;
        Offset valueEnd = 0;
    };

    struct SRingPoint {
        std::uint32_t point;
        Offset begin;
        Offset end;
        std::uint64_t hash;  // of every point read up to this one
    };

    struct SLevel {
        SState state;
        SState beforeEscape;  // the state when the escape being read began
        SState beforeUnit;
        std::array<SRingPoint, kRingSize> ring{};
        std::vector<SSpan> spans;
    };

    void Push(std::size_t index, const SByteUnit& unit) {
        SLevel& level = m_levels[index];
        // The top level keeps its state from before each character that may begin an escape:
        // if the escape is decoded, the level above begins with it.
        const bool mayBegin = index + 1 == m_levels.size() && index + 1 < kMaxLevels && BeginsEscape(unit.byte);
        if (mayBegin) level.beforeUnit = level.state;
        level.state.utf8.Push(unit, [&](const SPoint& point) { OnPoint(level, point); });
        Decode(index, unit, mayBegin ? &level.beforeUnit : nullptr);
    }

    // Passes the unit on to the level above, decoding the escapes it begins or ends.
    void Decode(std::size_t index, const SByteUnit& unit, const SState* before) {
        SState& state = m_levels[index].state;
        if (state.pending == 0) {
            if (!BeginsEscape(unit.byte)) {
                Emit(index, SByteUnit{unit.byte, false, unit.begin, unit.end});
                return;
            }
            if (before != nullptr) m_levels[index].beforeEscape = *before;
            state.escape[0] = unit;
            state.pending = 1;
            return;
        }
        state.escape[state.pending++] = unit;
        for (;;) {
            unsigned char bytes[kMaxEscapeLength];
            for (std::uint8_t i = 0; i < state.pending; ++i) bytes[i] = state.escape[i].byte;
            const SEscape escape = ReadEscape(bytes, state.pending);
            if (escape.kind == SEscape::EKind::Prefix) return;
            if (escape.kind == SEscape::EKind::Complete) {
                const Offset begin = state.escape[0].begin;
                const Offset end = state.escape[state.pending - 1].end;
                state.pending = 0;
                for (std::uint8_t i = 0; i < escape.count; ++i) Emit(index, SByteUnit{escape.bytes[i], true, begin, end});
                return;
            }
            // No escape: its first character stands for itself; the next one that may begin
            // an escape is the unit just read (no escape holds one of '\\', '%', '&' inside
            // it but "\\", which is whole at once).
            std::uint8_t from = 1;
            while (from < state.pending && !BeginsEscape(state.escape[from].byte)) ++from;
            for (std::uint8_t i = 0; i < from; ++i)
                Emit(index, SByteUnit{state.escape[i].byte, false, state.escape[i].begin, state.escape[i].end});
            std::copy(state.escape + from, state.escape + state.pending, state.escape);
            state.pending = static_cast<std::uint8_t>(state.pending - from);
            if (state.pending == 0) return;
            if (before != nullptr) m_levels[index].beforeEscape = *before;
        }
    }

    // A unit of the text of level index + 1.
    void Emit(std::size_t index, const SByteUnit& unit) {
        if (index + 1 == m_levels.size()) {
            // Until the level below decodes something, the level above would read its text again.
            if (!unit.decoded || index + 1 == kMaxLevels) return;
            SLevel& below = m_levels[index];
            SLevel& above = m_levels.emplace_back();
            above.state = below.beforeEscape;
            above.ring = below.ring;
            above.state.lastDecoded = 0;
            above.state.utf8.ForgetDecoded();
            for (std::uint8_t i = 0; i < above.state.pending; ++i) above.state.escape[i].decoded = false;
        }
        Push(index + 1, unit);
    }

    void Finish(std::size_t index) {
        SLevel& level = m_levels[index];
        SState& state = level.state;
        // An escape cut short by the end of the text is its characters.
        const std::uint8_t pending = state.pending;
        state.pending = 0;
        for (std::uint8_t i = 0; i < pending; ++i)
            Emit(index, SByteUnit{state.escape[i].byte, false, state.escape[i].begin, state.escape[i].end});
        state.utf8.Flush([&](const SPoint& point) { OnPoint(level, point); });
        // A secret field cut short: its value runs to the end.
        if (state.record == ERecord::InString) Value(level, state.valueBegin, static_cast<Offset>(m_text.size()));
        if (state.record == ERecord::InNumber) Value(level, state.valueBegin, state.valueEnd);
        state.record = ERecord::Idle;
        if (index + 1 < m_levels.size()) Finish(index + 1);
    }

    void OnPoint(SLevel& level, const SPoint& point) {
        SState& state = level.state;
        const std::uint32_t canonical = Canonical(point.point);
        state.hash = state.hash * kHashBase + canonical + 1;
        level.ring[state.points & (kRingSize - 1)] = SRingPoint{canonical, point.begin, point.end, state.hash};
        ++state.points;
        if (point.decoded) state.lastDecoded = state.points;
        Match(level);
        Record(level, point);
    }

    void Match(SLevel& level) {
        const SState& state = level.state;
        for (const std::uint8_t length : m_runs.Lengths()) {
            // A run without a point decoded here was looked for in the level below.
            if (state.points < length || state.points - state.lastDecoded >= length) continue;
            const std::uint64_t before = state.points > length ? level.ring[(state.points - 1 - length) & (kRingSize - 1)].hash : 0;
            const std::uint64_t hash = state.hash - before * m_runs.Power(length);
            if (m_runs.Holds(hash, length, level.ring, state.points)) {
                Blot(level, level.ring[(state.points - length) & (kRingSize - 1)].begin,
                     level.ring[(state.points - 1) & (kRingSize - 1)].end);
                return;
            }
        }
    }

    // Whether the point just read closes the key of a secret field ("password").
    bool ClosesSecretKey(const SLevel& level) const {
        const std::uint64_t points = level.state.points;
        for (const std::string_view key : kSecretFields) {
            if (points < key.size() + 2) continue;
            const std::uint64_t first = points - 1 - key.size();
            if (level.ring[(first - 1) & (kRingSize - 1)].point != '"') continue;
            bool same = true;
            for (std::size_t i = 0; i < key.size() && same; ++i)
                same = level.ring[(first + i) & (kRingSize - 1)].point == static_cast<unsigned char>(key[i]);
            if (same) return true;
        }
        return false;
    }

    static bool IsBlank(std::uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool InNumber(std::uint32_t c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    }

    void Record(SLevel& level, const SPoint& point) {
        SState& state = level.state;
        const std::uint32_t c = point.point;
        switch (state.record) {
            case ERecord::Idle:
                if (c == '"' && ClosesSecretKey(level)) state.record = ERecord::AfterKey;
                return;
            case ERecord::AfterKey:
                if (c == ':') state.record = ERecord::AfterColon;
                else if (!IsBlank(c)) state.record = ERecord::Idle;
                return;
            case ERecord::AfterColon:
                if (c == '"') {
                    state.record = ERecord::InString;
                    state.escaped = false;
                    state.valueBegin = point.end;
                } else if ((c >= '0' && c <= '9') || c == '-') {
                    state.record = ERecord::InNumber;
                    state.valueBegin = point.begin;
                    state.valueEnd = point.end;
                } else if (!IsBlank(c)) {
                    state.record = ERecord::Idle;
                }
                return;
            case ERecord::InString:
                if (state.escaped) {
                    state.escaped = false;
                } else if (c == '\\') {
                    state.escaped = true;
                } else if (c == '"') {
                    state.record = ERecord::Idle;
                    Value(level, state.valueBegin, point.begin);
                }
                return;
            case ERecord::InNumber:
                if (InNumber(c)) {
                    state.valueEnd = point.end;
                    return;
                }
                state.record = ERecord::Idle;
                Value(level, state.valueBegin, state.valueEnd);
                Record(level, point);
                return;
        }
    }

    void Value(SLevel& level, Offset begin, Offset end) {
        if (begin >= end) return;
        Blot(level, begin, end);
        m_values.push_back(SSpan{begin, end});
    }

    // Spans end where the point just read ends, so each level's come in order of their ends.
    void Blot(SLevel& level, Offset begin, Offset end) {
        std::vector<SSpan>& spans = level.spans;
        if (!spans.empty() && end < spans.back().begin) {
            m_unsorted = true;
            spans.push_back(SSpan{begin, end});
            return;
        }
        while (!spans.empty() && spans.back().end >= begin && spans.back().begin <= end) {
            begin = std::min(begin, spans.back().begin);
            end = std::max(end, spans.back().end);
            spans.pop_back();
        }
        spans.push_back(SSpan{begin, end});
    }

    std::string_view m_text;
    const CRunTable& m_runs;
    std::vector<SLevel> m_levels;
    std::vector<SSpan> m_values;
    bool m_unsorted = false;
};

// ---- writing the answer out with its blots ------------------------------------------

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether the spans, in order, touch [begin, end); `next` moves on past what lies before.
class CSpanCursor {
public:
    explicit CSpanCursor(const std::vector<SSpan>& spans) : m_spans(spans) {}
    bool Touches(std::size_t begin, std::size_t end) {
        while (m_next < m_spans.size() && m_spans[m_next].end <= begin) ++m_next;
        return m_next < m_spans.size() && m_spans[m_next].begin < end;
    }

private:
    const std::vector<SSpan>& m_spans;
    std::size_t m_next = 0;
};

// A JSON answer written out with only what stands in its strings and numbers blotted, so that
// its structure survives whatever the secrets are. Nothing when the answer is not JSON.
class CJsonWriter {
public:
    CJsonWriter(std::string_view text, const std::vector<SSpan>& spans) : m_text(text), m_cursor(spans) {}

    bool Write(std::string& out) {
        m_out = &out;
        out.reserve(m_text.size());
        enum class EExpect { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose, End };
        EExpect expect = EExpect::Value;
        std::vector<char> open;
        bool typeValue = false;  // the next value is the error type
        const std::size_t size = m_text.size();
        while (true) {
            const std::size_t from = m_at;
            while (m_at < size && IsBlank(m_text[m_at])) ++m_at;
            out.append(m_text.substr(from, m_at - from));
            if (m_at == size) return expect == EExpect::End;
            const char c = m_text[m_at];
            const auto close = [&](char opened) {
                if (open.empty() || open.back() != opened) return false;
                open.pop_back();
                out += c;
                ++m_at;
                expect = open.empty() ? EExpect::End : EExpect::CommaOrClose;
                return true;
            };
            switch (expect) {
                case EExpect::End:
                    return false;
                case EExpect::ValueOrClose:
                    if (c == ']') {
                        if (!close('[')) return false;
                        break;
                    }
                    [[fallthrough]];
                case EExpect::Value: {
                    const bool type = typeValue;
                    typeValue = false;
                    if (c == '{' || c == '[') {
                        open.push_back(c);
                        out += c;
                        ++m_at;
                        expect = c == '{' ? EExpect::KeyOrClose : EExpect::ValueOrClose;
                        break;
                    }
                    if (c == '"') {
                        if (!String(type ? ERole::Type : ERole::Text)) return false;
                    } else if (c == '-' || (c >= '0' && c <= '9')) {
                        if (!Number()) return false;
                    } else if (!Literal()) {
                        return false;
                    }
                    expect = open.empty() ? EExpect::End : EExpect::CommaOrClose;
                    break;
                }
                case EExpect::KeyOrClose:
                    if (c == '}') {
                        if (!close('{')) return false;
                        break;
                    }
                    [[fallthrough]];
                case EExpect::Key: {
                    if (c != '"') return false;
                    const std::size_t keyBegin = m_at;
                    if (!String(ERole::Key)) return false;
                    const std::string_view key = m_text.substr(keyBegin + 1, m_at - keyBegin - 2);
                    typeValue = open.size() == 1 && key == "type";
                    expect = EExpect::Colon;
                    break;
                }
                case EExpect::Colon:
                    if (c != ':') return false;
                    out += c;
                    ++m_at;
                    expect = EExpect::Value;
                    break;
                case EExpect::CommaOrClose:
                    if (c == ',') {
                        out += c;
                        ++m_at;
                        expect = open.back() == '{' ? EExpect::Key : EExpect::Value;
                    } else if (!close(c == '}' ? '{' : c == ']' ? '[' : '\0')) {
                        return false;
                    }
                    break;
            }
        }
    }

private:
    enum class ERole { Text, Key, Type };

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // The names of the error object's members, and a type that can name a class, are kept.
    static bool Kept(std::string_view content, ERole role) {
        if (role == ERole::Key) return content == "type" || content == "message" || content == "stackTrace";
        if (role != ERole::Type || content.empty() || content.size() > 256) return false;
        return std::all_of(content.begin(), content.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                   c == '$' || c == ':' || c == '-' || c == '+' || c == '`';
        });
    }

    // The length of the character or escape at `at` inside a string.
    std::size_t UnitLength(std::size_t at) const {
        const auto c = static_cast<unsigned char>(m_text[at]);
        if (c == '\\') {
            if (m_text[at + 1] != 'u') return 2;
            // A surrogate pair is one character: blotting half of it would leave the other
            // half, which is no JSON.
            if (at + 12 <= m_text.size() && m_text[at + 6] == '\\' && m_text[at + 7] == 'u') {
                const int first = HexDigitValueOf(at + 2);
                if ((first == 0xD) && (HexDigitValueOf(at + 3) & 0xC) == 0x8) return 12;
            }
            return 6;
        }
        std::size_t length = 1;
        while (at + length < m_text.size() && length < 4 && IsContinuation(static_cast<unsigned char>(m_text[at + length])))
            ++length;
        return length;
    }

    int HexDigitValueOf(std::size_t at) const { return HexDigitValue(static_cast<unsigned char>(m_text[at])); }

    // A JSON string from its opening quote at m_at; m_at ends after its closing quote.
    bool String(ERole role) {
        const std::size_t open = m_at;
        std::size_t at = open + 1;
        const std::size_t size = m_text.size();
        while (true) {
            if (at >= size) return false;
            const auto c = static_cast<unsigned char>(m_text[at]);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (at + 1 >= size) return false;
                const char e = m_text[at + 1];
                if (e == 'u') {
                    if (at + 6 > size) return false;
                    for (std::size_t k = at + 2; k < at + 6; ++k)
                        if (HexDigitValueOf(k) < 0) return false;
                    at += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return false;
                at += 2;
                continue;
            }
            ++at;
        }
        const std::size_t close = at;
        m_at = close + 1;
        if (Kept(m_text.substr(open + 1, close - open - 1), role) || !m_cursor.Touches(open + 1, close)) {
            m_out->append(m_text.substr(open, close + 1 - open));
            return true;
        }
        *m_out += '"';
        bool blotting = false;
        for (std::size_t unit = open + 1; unit < close;) {
            const std::size_t length = std::min(UnitLength(unit), close - unit);
            if (m_cursor.Touches(unit, unit + length)) {
                if (!blotting) m_out->append(kSecretBlot);
                blotting = true;
            } else {
                m_out->append(m_text.substr(unit, length));
                blotting = false;
            }
            unit += length;
        }
        *m_out += '"';
        return true;
    }

    bool Number() {
        const std::size_t begin = m_at;
        const std::size_t size = m_text.size();
        std::size_t at = begin;
        const auto digits = [&] {
            const std::size_t from = at;
            while (at < size && m_text[at] >= '0' && m_text[at] <= '9') ++at;
            return at > from;
        };
        if (m_text[at] == '-') ++at;
        if (at < size && m_text[at] == '0') {
            ++at;
        } else if (!digits()) {
            return false;
        }
        if (at < size && m_text[at] == '.') {
            ++at;
            if (!digits()) return false;
        }
        if (at < size && (m_text[at] == 'e' || m_text[at] == 'E')) {
            ++at;
            if (at < size && (m_text[at] == '+' || m_text[at] == '-')) ++at;
            if (!digits()) return false;
        }
        m_at = at;
        // A number that gives a secret away cannot be blotted in part: it becomes a string.
        if (m_cursor.Touches(begin, at)) {
            *m_out += '"';
            m_out->append(kSecretBlot);
            *m_out += '"';
        } else {
            m_out->append(m_text.substr(begin, at - begin));
        }
        return true;
    }

    bool Literal() {
        for (const std::string_view literal : {"true", "false", "null"}) {
            if (m_text.substr(m_at, literal.size()) == literal) {
                m_out->append(literal);
                m_at += literal.size();
                return true;
            }
        }
        return false;
    }

    std::string_view m_text;
    CSpanCursor m_cursor;
    std::string* m_out = nullptr;
    std::size_t m_at = 0;
};

// Any other text written out with each span blotted, its ends moved to whole characters.
std::string WriteText(std::string_view text, const std::vector<SSpan>& spans) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    bool blotted = false;  // `at` ends a blot
    for (const SSpan& span : spans) {
        std::size_t begin = span.begin;
        std::size_t end = span.end;
        for (int i = 0; i < 3 && begin > at && IsContinuation(static_cast<unsigned char>(text[begin])); ++i) --begin;
        for (int i = 0; i < 3 && end < text.size() && IsContinuation(static_cast<unsigned char>(text[end])); ++i) ++end;
        if (blotted && begin <= at) {
            // Moved onto the blot before it: that blot goes on.
            at = std::max(at, end);
            continue;
        }
        blotted = true;
        out.append(text.substr(at, begin - at));
        out.append(kSecretBlot);
        at = end;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

std::string Write(std::string_view text, const std::vector<SSpan>& spans) {
    if (spans.empty()) return std::string(text);
    std::string out;
    if (CJsonWriter(text, spans).Write(out)) return out;
    return WriteText(text, spans);
}

void CollectFrom(const nlohmann::json& value, std::vector<std::string>& secrets) {
    if (value.is_array()) {
        for (const auto& element : value) CollectFrom(element, secrets);
    } else if (value.is_object()) {
        for (const auto& [key, field] : value.items()) {
            if (IsSecretField(key) && field.is_string() && !field.get_ref<const std::string&>().empty())
                secrets.push_back(field.get<std::string>());
            else
                CollectFrom(field, secrets);
        }
    }
}

}  // namespace

struct CAnswerGate::SImpl {
    std::vector<std::string> secrets;
    CRunTable runs;
};

CAnswerGate::CAnswerGate(const std::vector<std::string>& secrets) : m_impl(std::make_unique<SImpl>()) {
    for (const std::string& secret : secrets) {
        if (secret.empty() ||
            std::find(m_impl->secrets.begin(), m_impl->secrets.end(), secret) != m_impl->secrets.end())
            continue;
        m_impl->secrets.push_back(secret);
        m_impl->runs.AddSecret(secret);
    }
    m_impl->runs.Finish();
}

CAnswerGate::~CAnswerGate() = default;
CAnswerGate::CAnswerGate(CAnswerGate&&) noexcept = default;
CAnswerGate& CAnswerGate::operator=(CAnswerGate&&) noexcept = default;

std::string CAnswerGate::Blot(std::string_view text) const {
    if (text.empty()) return std::string();
    // Far beyond what an answer may be: nothing of it is looked at, so nothing is handed on.
    if (text.size() >= std::numeric_limits<Offset>::max())
        return "[" + std::to_string(text.size()) + " bytes left out]";
    CAnswerReader reader(text, m_impl->runs);
    reader.Read();
    // The values of secret fields found in the answer are secrets too, wherever else they stand.
    std::vector<std::string> found;
    for (const SSpan& value : reader.FieldValues()) {
        if (found.size() == kMaxFoundValues) break;
        const std::string_view foundValue = text.substr(value.begin, value.end - value.begin);
        if (foundValue.size() > kMaxFoundValueSize || foundValue == kSecretBlot) continue;
        if (std::find(m_impl->secrets.begin(), m_impl->secrets.end(), foundValue) != m_impl->secrets.end() ||
            std::find(found.begin(), found.end(), foundValue) != found.end())
            continue;
        found.emplace_back(foundValue);
    }
    if (found.empty()) return Write(text, reader.Spans());
    CRunTable runs;
    for (const std::string& secret : m_impl->secrets) runs.AddSecret(secret);
    for (const std::string& value : found) runs.AddSecret(value);
    runs.Finish();
    CAnswerReader again(text, runs);
    again.Read();
    return Write(text, again.Spans());
}

std::string CAnswerGate::Pass(std::string_view text) const { return CutAnswerText(Blot(text)); }

void CollectSecretFields(std::string_view json, std::vector<std::string>& secrets) {
    const auto value = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!value.is_discarded()) CollectFrom(value, secrets);
}

std::string BlotAnswer(std::string_view body, const std::vector<std::string>& secrets) {
    return CAnswerGate(secrets).Blot(body);
}

std::string CutAnswerText(std::string text) {
    if (text.size() <= kMaxAnswerText) return text;
    std::size_t cut = kMaxAnswerText;
    while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
    const std::size_t left = text.size() - cut;
    text.resize(cut);
    text += " [" + std::to_string(left) + " more bytes left out]";
    return text;
}

}  // namespace agentclientlib::internal
