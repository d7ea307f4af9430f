#include "internal/AnswerGate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "internal/EscapeForms.h"
#include "internal/HexDigit.h"

namespace agentclientlib::internal {

// Named, not anonymous: CAnswerGate's own data holds a run table.
namespace gate {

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
// Code points each level remembers (a power of two): enough for a run and for the key
// `"secretAccessKey"` before the point being read.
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
    // 0: passed through the level below as it was; otherwise it came out of an escape there
    // (kDecoded with the escape's family), or is a byte of the answer itself (kDecoded alone).
    std::uint8_t decoded;
    Offset begin;
    Offset end;
};

constexpr std::uint8_t kDecoded = 0x80;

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
                Point({byte, unit.decoded != 0, unit.begin, unit.end}, emit);
                return;
            }
            const int more = byte >= 0xF0 && byte <= 0xF4   ? 3
                             : byte >= 0xE0 && byte <= 0xEF ? 2
                             : byte >= 0xC2 && byte <= 0xDF ? 1
                                                            : 0;
            if (more == 0) {
                Point({kStrayByte + byte, unit.decoded != 0, unit.begin, unit.end}, emit);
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
        for (std::uint8_t i = 0; i < m_have; ++i) decoded |= m_units[i].decoded != 0;
        Point({m_code, decoded, m_units[0].begin, unit.end}, emit);
        m_have = 0;
    }

    template <class Emit>
    void Flush(Emit&& emit) {
        Strays(emit);
        if (m_held) emit(m_high);
        m_held = false;
    }

    bool Idle() const { return m_need == 0 && !m_held; }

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
            Point({kStrayByte + m_units[i].byte, m_units[i].decoded != 0, m_units[i].begin, m_units[i].end}, emit);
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
// whole, by their polynomial hash: the hash a level keeps of all it read gives the hash of the
// run ending at any point at once.
class CRunTable {
public:
    CRunTable() {
        m_filter.assign(std::size_t{1} << kFilterBits, 0);
        m_slots.assign(16, SRun{});
        m_mask = 15;
        m_powers[0] = 1;
        for (std::size_t i = 1; i <= kRunLength; ++i) m_powers[i] = m_powers[i - 1] * kHashBase;
    }

    // The secret as given and as its own escapes read: a secret that holds "%41" or "&amp;"
    // as characters stands in an answer decoded along with the answer's quoting.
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

    bool Empty() const { return m_lengths.empty(); }
    // Whether runs of kRunLength are looked for (a secret is as long), and the lengths of the
    // shorter secrets, longest first.
    bool HasRuns() const { return !m_lengths.empty() && m_lengths.front() == kRunLength; }
    struct SLengths {
        const std::uint8_t* first;
        const std::uint8_t* last;
        const std::uint8_t* begin() const { return first; }
        const std::uint8_t* end() const { return last; }
    };
    SLengths ShortLengths() const {
        return {m_lengths.data() + (HasRuns() ? 1 : 0), m_lengths.data() + m_lengths.size()};
    }
    std::uint64_t Power(std::size_t length) const { return m_powers[length]; }

    // A first look at the `length` code points whose hash is mixed (Mixed) to `mixed`, that
    // most points which end no run fail.
    bool MayHold(std::uint64_t mixed) const {
        return (m_filter[mixed >> (64 - kFilterBits)] & (std::uint64_t{1} << (mixed & 63))) != 0;
    }

    // Where the `length` code points before `end` in the ring, whose hash is `hash`, stand
    // in a secret (PointAt); kNowhere when they are no run of one.
    template <class Ring>
    [[gnu::noinline]] std::uint32_t Look(std::uint64_t mixed, std::uint64_t hash, std::size_t length, const Ring& ring,
                                         std::uint64_t end) const {
        for (std::size_t slot = static_cast<std::size_t>(mixed >> 6) & m_mask;; slot = (slot + 1) & m_mask) {
            const SRun& run = m_slots[slot];
            if (run.length == 0) return kNowhere;
            if (run.hash != hash || run.length != length) continue;
            bool same = true;
            for (std::size_t i = 0; i < length && same; ++i)
                same = ring[(end - length + i) & (kRingSize - 1)].point == m_points[run.at + i];
            if (same) return run.at;
        }
    }

    // The code points of the secrets, each followed by kNowhere.
    std::uint32_t PointAt(std::uint32_t at) const { return m_points[at]; }

    static constexpr std::uint32_t kNowhere = 0xFFFFFFFF;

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
        m_points.push_back(kNowhere);
        const std::size_t length = std::min(points.size(), kRunLength);
        if (std::find(m_lengths.begin(), m_lengths.end(), length) == m_lengths.end()) {
            m_lengths.push_back(static_cast<std::uint8_t>(length));
            std::sort(m_lengths.begin(), m_lengths.end(), std::greater<>());
        }
        for (std::size_t at = 0; at + length <= points.size(); ++at) {
            std::uint64_t hash = 0;
            for (std::size_t i = 0; i < length; ++i) hash = hash * kHashBase + points[at + i] + 1;
            Insert(SRun{hash, base + static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(length)});
        }
    }

public:
    // Bits for the slot (from bit 6 up), the filter word (the top bits) and its bit (the low 6).
    static std::uint64_t Mixed(std::uint64_t hash, std::size_t length) {
        std::uint64_t x = hash ^ (length * 0xD6E8FEB86659FD93ull);
        x ^= x >> 32;
        x *= 0x9E3779B97F4A7C15ull;
        return x ^ (x >> 29);
    }

private:
    void Insert(const SRun& run) {
        if ((m_used + 1) * 2 > m_slots.size()) {
            std::vector<SRun> old(m_slots.size() * 2);
            old.swap(m_slots);
            m_mask = m_slots.size() - 1;
            m_used = 0;
            for (const SRun& kept : old)
                if (kept.length != 0) Insert(kept);
        }
        const std::uint64_t mixed = Mixed(run.hash, run.length);
        for (std::size_t slot = static_cast<std::size_t>(mixed >> 6) & m_mask;; slot = (slot + 1) & m_mask) {
            SRun& here = m_slots[slot];
            if (here.length == 0) {
                here = run;
                ++m_used;
                m_filter[mixed >> (64 - kFilterBits)] |= std::uint64_t{1} << (mixed & 63);
                return;
            }
            if (here.hash == run.hash && here.length == run.length &&
                std::equal(m_points.begin() + here.at, m_points.begin() + here.at + here.length,
                           m_points.begin() + run.at))
                return;
        }
    }

    // A first look that most points which end no run fail: one bit of 2^16 per run.
    static constexpr unsigned kFilterBits = 10;
    std::vector<std::uint64_t> m_filter;
    std::vector<std::uint32_t> m_points;
    std::vector<SRun> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
    std::vector<std::uint8_t> m_lengths;
    std::uint64_t m_powers[kRunLength + 1] = {};
};

// The text with its escapes decoded until none is left (or the levels run out).
std::string FullyDecoded(std::string text) {
    for (std::size_t level = 0; level < kMaxLevels; ++level) {
        std::string decoded = DecodeEscapes(text);
        if (decoded == text) break;
        text = std::move(decoded);
    }
    return text;
}

// The values of secret fields an answer holds: secrets too, wherever else they stand in it.
class CFoundValues {
public:
    // `all`: the table the first reading looks in, which takes the values found as well.
    CFoundValues(const std::vector<std::string>& secrets, CRunTable& all) : m_all(all) {
        for (const std::string& secret : secrets) m_known.push_back(FullyDecoded(secret));
    }

    // Adds the value as the answer writes it, unless it is known; whether it was added.
    bool Add(std::string_view written) {
        if (m_added == kMaxFoundValues || written.size() > kMaxFoundValueSize) return false;
        // A peer that repeats one record writes the same value many times.
        if (!m_seen.insert(std::string(written)).second) return false;
        std::string value = FullyDecoded(std::string(written));
        if (value.empty() || value == kSecretBlot || std::find(m_known.begin(), m_known.end(), value) != m_known.end())
            return false;
        m_runs.AddSecret(value);
        m_all.AddSecret(value);
        m_known.push_back(std::move(value));
        ++m_added;
        return true;
    }

    bool Empty() const { return m_added == 0; }
    const CRunTable& Runs() const { return m_runs; }

private:
    std::vector<std::string> m_known;
    std::unordered_set<std::string> m_seen;
    CRunTable m_runs;
    CRunTable& m_all;
    std::size_t m_added = 0;
};

// ---- reading an answer through its escapes ------------------------------------------

// The answer is read as a tree of levels: level 0 is its bytes, a level below another what
// that one reads with its escapes decoded (all families at once). Each level looks for runs of
// the secrets and for secret fields written as JSON, and notes the bytes of the answer they
// cover. The answer is read a chunk at a time, each level reading what its parent passed on.
//
// A level only finds what holds a character its parent decoded: whatever else it would find,
// the parent found already. So a level starts at the first escape decoded by its parent, and
// one that read nothing decoded for a while, with nothing half read, lies dormant from the next
// chunk on. A level that starts (again) first reads the last kReplayed characters its parent
// passed on before the escape: all it needs to know of its text before it (a run, a key, an
// escape begun).
//
// Decoding every family at once decodes the escapes of layers further in along with those of
// the outermost one. A character decoded early that way may form an escape with one decoded
// from another family: in a JSON text quoted in HTML quoted in JSON ("\\&quot;") that escape
// is real; next to a backslash written as %5C in a URL quoted twice in JSON it is not. A level
// reads both ways when that happens: its first child with such escapes decoded, its second
// (from the first such escape, while it has something to find) with them left as they are.
class CAnswerReader {
public:
    // With `found`, the values of secret fields are added to it as they are read and looked
    // for from then on; FoundBefore() tells up to where a second reading must look for them.
    // Without `records`, no field is looked for (that second reading).
    CAnswerReader(std::string_view text, const CRunTable& runs, CFoundValues* found, bool records)
        : m_text(text),
          m_runs(runs),
          m_found(found),
          m_records(records) {
        m_levels.reserve(kMaxLevels);
        m_levels.emplace_back();
    }

    void Read() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_text.data());
        const auto size = static_cast<Offset>(m_text.size());
        for (Offset from = 0; from < size; from = m_readTo) {
            m_readTo = static_cast<Offset>(std::min<std::size_t>(size, std::size_t{from} + kChunk));
            SleepQuietLevels();
            ReadLevel(0, nullptr, m_readTo - from, [&](std::size_t i) {
                const auto at = static_cast<Offset>(from + i);
                return SByteUnit{bytes[at], kDecoded, at, at + 1};
            });
            for (std::size_t index = 1; index < m_levels.size(); ++index)
                if (m_levels[index].active) ReadInput(index);
        }
        for (std::size_t index = 0; index < m_levels.size(); ++index) {
            if (!m_levels[index].active) continue;
            if (index > 0) ReadInput(index);
            Finish(index);
        }
    }

    // The bytes to blot, in order, none overlapping or touching another.
    std::vector<SSpan> Spans() const {
        std::vector<SSpan> all;
        std::size_t total = 0;
        for (const SLevel& level : m_levels) total += level.spans.size();
        all.reserve(total);
        for (const SLevel& level : m_levels) {
            const auto middle = static_cast<std::ptrdiff_t>(all.size());
            all.insert(all.end(), level.spans.begin(), level.spans.end());
            SortNearlySorted(all.begin() + middle, all.end());
            std::inplace_merge(all.begin(), all.begin() + middle, all.end(), ByBegin);
        }
        return Coalesced(all);
    }

    // Runs of the values found that end before here were not looked for.
    Offset FoundBefore() const { return m_foundBefore; }

    static std::vector<SSpan> Merged(std::vector<SSpan> all) {
        std::sort(all.begin(), all.end(), ByBegin);
        return Coalesced(all);
    }

private:
    static constexpr auto ByBegin = [](const SSpan& a, const SSpan& b) { return a.begin < b.begin; };

    // A level's spans come in order but for a few (those a level that starts again finds in
    // what it reads first), each a few places out: put in their places one by one, unless
    // there are more of them than that.
    template <class Iterator>
    static void SortNearlySorted(Iterator first, Iterator last) {
        std::size_t moves = 0;
        const auto budget = static_cast<std::size_t>(last - first) * 8;
        for (Iterator at = first; at != last; ++at) {
            for (Iterator back = at; back != first && ByBegin(*back, *(back - 1)); --back) {
                std::iter_swap(back, back - 1);
                if (++moves > budget) {
                    std::sort(first, last, ByBegin);
                    return;
                }
            }
        }
    }

    static std::vector<SSpan> Coalesced(const std::vector<SSpan>& all) {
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

    static constexpr std::size_t kChunk = 128;
    // Points a level reads after the last one decoded by its parent before it may lie dormant:
    // at least kKept units, all passed on as they were.
    static constexpr std::uint64_t kQuietPoints = 48;
    // Characters a level that starts reads first: enough for a run, a key with its quotes and
    // an escape begun before the one decoded.
    static constexpr std::size_t kReplayed = 32;
    static constexpr std::size_t kKept = kReplayed + kMaxEscapeLength;
    // What a level may be passed with one chunk: the chunk, and an escape held back by each
    // level above it (and cut short at the end of the text).
    static constexpr std::size_t kInputRoom = kChunk + kMaxLevels * kMaxEscapeLength;
    static constexpr std::size_t kNoLevel = static_cast<std::size_t>(-1);

    enum class ERecord : std::uint8_t { Idle, AfterKey, AfterColon, InString, InNumber };

    // What a level knows of its text so far.
    struct SCore {
        CUtf8Reader utf8;
        std::uint64_t hash = 0;         // of all points read
        std::uint64_t points = 0;       // read so far
        std::uint64_t lastDecoded = 0;  // 1 + index of the last point its parent decoded
        // Where the next point stands in a secret when the run before it goes on.
        std::uint32_t runGoesOn = CRunTable::kNowhere;
        // A secret field written as JSON.
        ERecord record = ERecord::Idle;
        bool escaped = false;
        Offset valueBegin = 0;
        Offset valueEnd = 0;
        std::uint64_t recordFrom = 0;  // the point of the field's opening quote
    };

    // The escape a level is reading for one of its children.
    struct SDecoder {
        CEscapeReader reader;
        std::uint8_t pending = 0;  // units read
        std::uint8_t family = 0;   // of the escapes of the parent that decoded them
        SByteUnit units[kMaxEscapeLength] = {};
    };

    struct SRingPoint {
        std::uint32_t point;
        Offset begin;
        Offset end;
        std::uint64_t hash;  // of every point read up to this one
    };
    using Ring = std::array<SRingPoint, kRingSize>;

    struct SLevel {
        SCore core;
        // For the first child (escapes of mixed families decoded), and for the second (left
        // as they are) while it reads.
        SDecoder decoders[2];
        bool secondReads = false;
        std::size_t children[2] = {kNoLevel, kNoLevel};
        bool active = true;
        Ring ring{};
        std::vector<SSpan> spans;
        // What the parent passed on in this chunk.
        std::vector<SByteUnit> input;
        std::size_t inputSize = 0;
        // The last units read before, oldest first.
        std::array<SByteUnit, kKept> kept{};
        std::size_t keptSize = 0;
        // To read first when it starts (again).
        bool starts = false;
        std::array<SByteUnit, kReplayed> replay{};
        std::size_t replaySize = 0;
        // Where it is reading: its units and the index of the unit being read.
        const SByteUnit* units = nullptr;
        std::size_t at = 0;
    };

    // Levels that read nothing decoded for a while fall dormant, children before their parents,
    // so that a level never reads on below a dormant one.
    void SleepQuietLevels() {
        for (std::size_t index = m_levels.size(); index-- > 1;) {
            SLevel& level = m_levels[index];
            if (!level.active || Active(level.children[0]) || Active(level.children[1])) continue;
            const SCore& core = level.core;
            if (core.points - core.lastDecoded < kQuietPoints || Reading(level.decoders[0]) ||
                core.record != ERecord::Idle || core.runGoesOn != CRunTable::kNowhere)
                continue;
            level.active = false;
            SLevel& parent = m_levels[m_parents[index]];
            if (parent.children[1] == index) parent.secondReads = false;
        }
    }

    bool Active(std::size_t index) const { return index != kNoLevel && m_levels[index].active; }
    static bool Reading(const SDecoder& decoder) { return decoder.pending != 0; }

    void ReadInput(std::size_t index) {
        SLevel& level = m_levels[index];
        if (level.starts) {
            level.starts = false;
            level.core = SCore{};
            level.decoders[0].pending = 0;
            level.secondReads = false;
            level.keptSize = 0;
            ReadUnits(index, level.replay.data(), level.replaySize);
        }
        ReadUnits(index, level.input.data(), level.inputSize);
        level.inputSize = 0;
    }

    void ReadUnits(std::size_t index, const SByteUnit* units, std::size_t count) {
        ReadLevel(index, units, count, [units](std::size_t i) { return units[i]; });
        SLevel& level = m_levels[index];
        // Keep the last kKept of what was read.
        if (count >= kKept) {
            std::copy(units + count - kKept, units + count, level.kept.begin());
            level.keptSize = kKept;
            return;
        }
        const std::size_t keep = std::min(level.keptSize, kKept - count);
        std::copy(level.kept.begin() + (level.keptSize - keep), level.kept.begin() + level.keptSize,
                  level.kept.begin());
        std::copy(units, units + count, level.kept.begin() + keep);
        level.keptSize = keep + count;
    }

    template <class Source>
    void ReadLevel(std::size_t index, const SByteUnit* units, std::size_t count, Source&& unitAt) {
        SLevel& level = m_levels[index];
        level.units = units;
        SCore& core = level.core;
        // The first child's input, while it reads, and whether what this level is in the midst
        // of lets a plain character through the short way.
        SLevel* out = Reader(level.children[0]);
        bool plain = Plain(level);
        for (std::size_t i = 0; i < count; ++i) {
            const SByteUnit unit = unitAt(i);
            if (plain && kPlainByte[unit.byte]) {
                // A character that begins no escape and no multibyte character, in the midst of
                // neither: remembered, a run ending with it looked for, passed on as it is.
                const std::uint32_t canonical = Canonical(unit.byte);
                const std::uint64_t hash = core.hash * kHashBase + canonical + 1;
                const std::uint64_t points = core.points + 1;
                level.ring[core.points & (kRingSize - 1)] = SRingPoint{canonical, unit.begin, unit.end, hash};
                core.hash = hash;
                core.points = points;
                if (unit.decoded) core.lastDecoded = points;
                if (core.runGoesOn != CRunTable::kNowhere || points - core.lastDecoded < kRunLength)
                    Runs(level, canonical);
                if (out != nullptr) out->input[out->inputSize++] = SByteUnit{unit.byte, 0, unit.begin, unit.end};
                // A quote closes a secret field's value, or, after the last letter of one's name,
                // may close its key.
                if (unit.byte == '"' && m_records && (core.record == ERecord::InString || MayEndKey(level))) {
                    Record(level, SPoint{unit.byte, unit.decoded != 0, unit.begin, unit.end});
                    plain = Plain(level);
                }
                continue;
            }
            if (plain && unit.byte >= 0xC2 && unit.byte <= 0xDF && i + 1 < count) {
                // A letter of two bytes, whole within the chunk.
                const SByteUnit next = unitAt(i + 1);
                if ((next.byte & 0xC0) == 0x80) {
                    OnPoint(level, SPoint{(static_cast<std::uint32_t>(unit.byte & 0x1F) << 6) | (next.byte & 0x3Fu),
                                          unit.decoded != 0 || next.decoded != 0, unit.begin, next.end});
                    if (out != nullptr) {
                        out->input[out->inputSize++] = SByteUnit{unit.byte, 0, unit.begin, unit.end};
                        out->input[out->inputSize++] = SByteUnit{next.byte, 0, next.begin, next.end};
                    }
                    ++i;
                    plain = Plain(level);
                    continue;
                }
            }
            if (plain && i + 1 < count) {
                // The most frequent escapes, read at once: a backslash and one character, a
                // percent sign and two hexadecimal digits.
                const SByteUnit next = unitAt(i + 1);
                SByteUnit last = next;
                int decodedByte = -1;
                std::size_t length = 2;
                if (unit.byte == '\\') {
                    decodedByte = kShortEscapes[next.byte];
                } else if (unit.byte == '%' && i + 2 < count && HexDigitValue(next.byte) >= 0) {
                    last = unitAt(i + 2);
                    if (HexDigitValue(last.byte) >= 0) {
                        decodedByte = HexDigitValue(next.byte) * 16 + HexDigitValue(last.byte);
                        length = 3;
                    }
                }
                if (decodedByte >= 0 && SameFamily(unit, next) && SameFamily(unit, last) && SameFamily(next, last)) {
                    for (std::size_t k = 0; k < length; ++k) {
                        const SByteUnit read = k == 0 ? unit : k == 1 ? next : last;
                        OnPoint(level, SPoint{read.byte, read.decoded != 0, read.begin, read.end});
                    }
                    level.at = i + length - 1;
                    if (out == nullptr && m_levels.size() < kMaxLevels) {
                        level.decoders[0].units[0] = unit;
                        StartChild(index, 0, length);
                        out = Reader(level.children[0]);
                    }
                    if (out != nullptr)
                        out->input[out->inputSize++] =
                            SByteUnit{static_cast<unsigned char>(decodedByte),
                                      static_cast<std::uint8_t>(kDecoded | FamilyOf(unit.byte)), unit.begin, last.end};
                    i += length - 1;
                    plain = Plain(level);
                    continue;
                }
            }
            level.at = i;
            if (unit.byte < 0x80 && core.utf8.Idle()) {
                OnPoint(level, SPoint{unit.byte, unit.decoded != 0, unit.begin, unit.end});
            } else {
                core.utf8.Push(unit, [&](const SPoint& point) { OnPoint(level, point); });
            }
            Decode(index, unit);
            out = Reader(level.children[0]);
            plain = Plain(level);
        }
    }

    // What a backslash and this character stand for; -1 for no such escape.
    static constexpr std::array<int, 256> kShortEscapes = [] {
        std::array<int, 256> escapes{};
        for (int& escape : escapes) escape = -1;
        for (const char c : {'"', '\\', '/', '\''}) escapes[static_cast<unsigned char>(c)] = c;
        escapes['b'] = '\b';
        escapes['f'] = '\f';
        escapes['n'] = '\n';
        escapes['r'] = '\r';
        escapes['t'] = '\t';
        return escapes;
    }();

    // Whether the two units may form one escape: not decoded from two different families.
    static bool SameFamily(const SByteUnit& a, const SByteUnit& b) {
        const std::uint8_t first = a.decoded & ~kDecoded;
        const std::uint8_t second = b.decoded & ~kDecoded;
        return first == 0 || second == 0 || first == second;
    }

    SLevel* Reader(std::size_t index) {
        return index != kNoLevel && m_levels[index].active ? &m_levels[index] : nullptr;
    }

    // Nothing half read but, maybe, a secret field's value (in which only a quote or a
    // backslash, never plain, tells the record rule anything).
    static bool Plain(const SLevel& level) {
        const SCore& core = level.core;
        return !Reading(level.decoders[0]) && !level.secondReads && core.utf8.Idle() &&
               (core.record == ERecord::Idle || (core.record == ERecord::InString && !core.escaped));
    }

    // ASCII but the characters that begin an escape.
    static constexpr std::array<bool, 256> kPlainByte = [] {
        std::array<bool, 256> plain{};
        for (int c = 0; c < 0x80; ++c) plain[c] = !BeginsEscape(static_cast<unsigned char>(c));
        return plain;
    }();

    // Whether the point before the quote just read ends the name of a secret field.
    static bool MayEndKey(const SLevel& level) { return MayEndKey(level, level.core.points); }
    static bool MayEndKey(const SLevel& level, std::uint64_t points) {
        if (points < 2) return false;
        const std::uint32_t last = level.ring[(points - 2) & (kRingSize - 1)].point;
        return last == 'd' || last == 't' || last == 'y';
    }

    static std::uint8_t FamilyOf(unsigned char begins) {
        return begins == '\\' ? kBackslashEscapes : begins == '%' ? kPercentEscapes : kHtmlReferences;
    }

    // The unit, for each child: one that may begin or end an escape is read as one.
    void Decode(std::size_t index, const SByteUnit& unit) {
        SLevel& level = m_levels[index];
        const SDecoder& first = level.decoders[0];
        if (!level.secondReads && first.pending == 0 && !BeginsEscape(unit.byte)) {
            Pass(index, 0, SByteUnit{unit.byte, 0, unit.begin, unit.end});
            return;
        }
        const std::uint8_t family = unit.decoded & ~kDecoded;
        // An escape of characters decoded from different families: read the other way too.
        if (!level.secondReads && Reading(first) && family != 0 && first.family != 0 && family != first.family &&
            m_levels.size() < kMaxLevels) {
            level.decoders[1] = first;
            level.secondReads = true;
            StartChild(index, 1, first.pending + 1u);
        }
        DecodeFor(index, 0, unit);
        if (level.secondReads) DecodeFor(index, 1, unit);
    }

    void DecodeFor(std::size_t index, std::size_t child, const SByteUnit& unit) {
        SLevel& level = m_levels[index];
        SDecoder& decoder = level.decoders[child];
        const std::uint8_t family = unit.decoded & ~kDecoded;
        if (decoder.pending == 0) {
            if (!BeginsEscape(unit.byte)) {
                Pass(index, child, SByteUnit{unit.byte, 0, unit.begin, unit.end});
                return;
            }
            decoder.reader.Begin(unit.byte);
            decoder.family = family;
            decoder.units[decoder.pending++] = unit;
            return;
        }
        decoder.units[decoder.pending++] = unit;
        const bool mixed = family != 0 && decoder.family != 0 && family != decoder.family;
        if (family != 0) decoder.family = family;
        const SEscape escape = mixed && child == 1 ? SEscape{} : decoder.reader.Next(unit.byte);
        if (escape.kind == SEscape::EKind::Prefix) return;
        if (escape.kind == SEscape::EKind::Complete) {
            const Offset begin = decoder.units[0].begin;
            const Offset end = decoder.units[decoder.pending - 1].end;
            const auto decoded = static_cast<std::uint8_t>(kDecoded | FamilyOf(decoder.units[0].byte));
            if (child == 0 && !Active(level.children[0]) && m_levels.size() < kMaxLevels)
                StartChild(index, 0, decoder.pending);
            decoder.pending = 0;
            for (std::uint8_t i = 0; i < escape.count; ++i)
                Pass(index, child, SByteUnit{escape.bytes[i], decoded, begin, end});
            return;
        }
        // No escape: what was read stands for itself, but the unit just read, which may begin
        // another (no escape holds one of '\\', '%', '&' but as its first character).
        const std::uint8_t read = static_cast<std::uint8_t>(decoder.pending - 1);
        decoder.pending = 0;
        for (std::uint8_t i = 0; i < read; ++i)
            Pass(index, child, SByteUnit{decoder.units[i].byte, 0, decoder.units[i].begin, decoder.units[i].end});
        if (BeginsEscape(unit.byte)) {
            decoder.reader.Begin(unit.byte);
            decoder.family = family;
            decoder.units[decoder.pending++] = unit;
        } else {
            Pass(index, child, SByteUnit{unit.byte, 0, unit.begin, unit.end});
        }
    }

    // A unit of the text of a child, which reads it unless it lies dormant.
    [[gnu::always_inline]] void Pass(std::size_t index, std::size_t child, const SByteUnit& unit) {
        const std::size_t to = m_levels[index].children[child];
        if (to == kNoLevel || !m_levels[to].active) return;
        // Decoding never makes more units than it reads, but a level passes on with a chunk
        // the escape it held from the chunk before: kInputRoom.
        SLevel& level = m_levels[to];
        level.input[level.inputSize++] = unit;
    }

    // The child starts (again) at an escape of `length` units that this level read up to the
    // one being read: it first reads the characters passed on to it before the escape.
    void StartChild(std::size_t index, std::size_t child, std::size_t length) {
        if (m_levels[index].children[child] == kNoLevel) {
            m_levels[index].children[child] = m_levels.size();
            m_parents.push_back(index);
            m_levels.emplace_back().input.resize(kInputRoom);
        }
        SLevel& parent = m_levels[index];
        SLevel& level = m_levels[parent.children[child]];
        level.active = true;
        level.starts = true;
        level.replaySize = 0;
        const std::size_t first = parent.children[0];
        if (child == 1 && Active(first)) {
            // What the first child was passed (after what it is to read first, when it starts):
            // the second read the same up to here.
            const SLevel& same = m_levels[first];
            const SByteUnit* before = same.starts ? same.replay.data() : same.kept.data();
            const std::size_t beforeSize = same.starts ? same.replaySize : same.keptSize;
            const std::size_t known = beforeSize + same.inputSize;
            for (std::size_t k = known > kReplayed ? known - kReplayed : 0; k < known; ++k) {
                SByteUnit unit = k < beforeSize ? before[k] : same.input[k - beforeSize];
                unit.decoded = 0;
                level.replay[level.replaySize++] = unit;
            }
        } else if (index == 0) {
            // Nothing decoded before the escape: the bytes of the answer were passed on.
            const Offset escape = parent.decoders[child == 1 ? 1 : 0].units[0].begin;
            for (Offset at = escape > kReplayed ? static_cast<Offset>(escape - kReplayed) : 0; at < escape; ++at)
                level.replay[level.replaySize++] = SByteUnit{static_cast<unsigned char>(m_text[at]), 0, at, at + 1};
        } else {
            // Nothing decoded before the escape: the units this level read were passed on, those
            // kept from before, then its units up to the one being read, which ends the escape.
            const std::size_t escape = parent.keptSize + parent.at + 1 - length;
            for (std::size_t k = escape > kReplayed ? escape - kReplayed : 0; k < escape; ++k) {
                SByteUnit unit = k < parent.keptSize ? parent.kept[k] : parent.units[k - parent.keptSize];
                unit.decoded = 0;
                level.replay[level.replaySize++] = unit;
            }
        }
    }

    // The end of the text: an escape cut short stands for its characters, a secret field cut
    // short runs to the end.
    void Finish(std::size_t index) {
        SLevel& level = m_levels[index];
        for (std::size_t child = 0; child < (level.secondReads ? 2u : 1u); ++child) {
            SDecoder& decoder = level.decoders[child];
            const std::uint8_t pending = decoder.pending;
            decoder.pending = 0;
            for (std::uint8_t i = 0; i < pending; ++i)
                Pass(index, child, SByteUnit{decoder.units[i].byte, 0, decoder.units[i].begin, decoder.units[i].end});
        }
        SCore& core = level.core;
        core.utf8.Flush([&](const SPoint& point) { OnPoint(level, point); });
        if (core.record == ERecord::InString) Value(level, core.valueBegin, static_cast<Offset>(m_text.size()));
        if (core.record == ERecord::InNumber) Value(level, core.valueBegin, core.valueEnd);
        core.record = ERecord::Idle;
    }

    [[gnu::always_inline]] void OnPoint(SLevel& level, const SPoint& point) {
        SCore& core = level.core;
        const std::uint32_t canonical = Canonical(point.point);
        core.hash = core.hash * kHashBase + canonical + 1;
        level.ring[core.points & (kRingSize - 1)] = SRingPoint{canonical, point.begin, point.end, core.hash};
        ++core.points;
        if (point.decoded) core.lastDecoded = core.points;
        Runs(level, canonical);
        if (m_records && (core.record != ERecord::Idle || (point.point == '"' && MayEndKey(level))))
            Record(level, point);
    }

    // The runs of secrets that end with the point just read.
    [[gnu::always_inline]] void Runs(SLevel& level, std::uint32_t canonical) {
        SCore& core = level.core;
        if (core.runGoesOn != CRunTable::kNowhere) {
            if (m_runs.PointAt(core.runGoesOn) == canonical) {
                // A run of a secret that goes on: one more run, without looking it up.
                ++core.runGoesOn;
                BlotRun(level, kRunLength);
                return;
            }
            core.runGoesOn = CRunTable::kNowhere;
        }
        // A run without a point decoded here was looked for in the level below.
        if (core.points - core.lastDecoded >= kRunLength) return;
        if (m_runs.HasRuns() && core.points >= kRunLength && Found(level, kRunLength)) return;
        for (const std::uint8_t length : m_runs.ShortLengths()) {
            if (core.points < length || core.points - core.lastDecoded >= length) continue;
            if (Found(level, length)) return;
        }
    }

    // Whether the last `length` points are a run of a secret (blotted if they are).
    [[gnu::always_inline]] bool Found(SLevel& level, std::size_t length) {
        SCore& core = level.core;
        const std::uint64_t before =
            core.points > length ? level.ring[(core.points - 1 - length) & (kRingSize - 1)].hash : 0;
        const std::uint64_t hash = core.hash - before * m_runs.Power(length);
        const std::uint64_t mixed = CRunTable::Mixed(hash, length);
        if (!m_runs.MayHold(mixed)) return false;
        const std::uint32_t at = m_runs.Look(mixed, hash, length, level.ring, core.points);
        if (at == CRunTable::kNowhere) return false;
        if (length == kRunLength) core.runGoesOn = at + length;
        BlotRun(level, length);
        return true;
    }

    // The last `length` points are a run of a secret.
    static void BlotRun(SLevel& level, std::size_t length) {
        const std::uint64_t points = level.core.points;
        Blot(level, level.ring[(points - length) & (kRingSize - 1)].begin,
             level.ring[(points - 1) & (kRingSize - 1)].end);
    }

    // The length of the name of the secret field ("password") whose key the point just read
    // closes; 0 if it closes none.
    static std::size_t ClosesSecretKey(const SLevel& level) {
        const std::uint64_t points = level.core.points;
        for (const std::string_view key : kSecretFields) {
            if (points < key.size() + 2) continue;
            const std::uint64_t first = points - 1 - key.size();
            if (level.ring[(first - 1) & (kRingSize - 1)].point != '"') continue;
            bool same = true;
            for (std::size_t i = 0; i < key.size() && same; ++i)
                same = level.ring[(first + i) & (kRingSize - 1)].point == static_cast<unsigned char>(key[i]);
            if (same) return key.size();
        }
        return 0;
    }

    static bool IsBlank(std::uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool InNumber(std::uint32_t c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    }

    [[gnu::noinline]] void Record(SLevel& level, const SPoint& point) {
        SCore& core = level.core;
        const std::uint32_t c = point.point;
        switch (core.record) {
            case ERecord::Idle:
                if (c != '"') return;
                if (const std::size_t name = ClosesSecretKey(level); name != 0) {
                    core.record = ERecord::AfterKey;
                    core.recordFrom = core.points - 2 - name;
                }
                return;
            case ERecord::AfterKey:
                if (c == ':')
                    core.record = ERecord::AfterColon;
                else if (!IsBlank(c))
                    core.record = ERecord::Idle;
                return;
            case ERecord::AfterColon:
                if (c == '"') {
                    core.record = ERecord::InString;
                    core.escaped = false;
                    core.valueBegin = point.end;
                } else if ((c >= '0' && c <= '9') || c == '-') {
                    core.record = ERecord::InNumber;
                    core.valueBegin = point.begin;
                    core.valueEnd = point.end;
                } else if (!IsBlank(c)) {
                    core.record = ERecord::Idle;
                }
                return;
            case ERecord::InString:
                if (core.escaped) {
                    core.escaped = false;
                } else if (c == '\\') {
                    core.escaped = true;
                } else if (c == '"') {
                    core.record = ERecord::Idle;
                    Value(level, core.valueBegin, point.begin);
                }
                return;
            case ERecord::InNumber:
                if (InNumber(c)) {
                    core.valueEnd = point.end;
                    return;
                }
                core.record = ERecord::Idle;
                Value(level, core.valueBegin, core.valueEnd);
                Record(level, point);
                return;
        }
    }

    void Value(SLevel& level, Offset begin, Offset end) {
        // A field of which nothing was decoded here: the parent found it.
        if (begin >= end || level.core.lastDecoded <= level.core.recordFrom) return;
        Blot(level, begin, end);
        // From here on the value is looked for too; before here, a second reading looks.
        if (m_found != nullptr && m_found->Add(m_text.substr(begin, end - begin))) m_foundBefore = m_readTo;
    }

    // A level's spans mostly come in order (each ends where the point just read ends); the
    // few that do not are put in order when all are merged.
    static void Blot(SLevel& level, Offset begin, Offset end) {
        std::vector<SSpan>& spans = level.spans;
        if (!spans.empty() && spans.back().begin <= begin && spans.back().end >= begin) {
            spans.back().end = std::max(spans.back().end, end);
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
    CFoundValues* m_found;
    const bool m_records;
    std::vector<SLevel> m_levels;
    std::vector<std::size_t> m_parents{kNoLevel};
    Offset m_readTo = 0;  // the end of the chunk being read
    Offset m_foundBefore = 0;
};

// ---- writing the answer out with its blots ------------------------------------------

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Room for a blotted answer of about the answer's size.
void Reserve(std::string& out, std::size_t size) { out.reserve(size); }

// Whether the spans, in order, touch [begin, end); `next` moves on past what lies before.
class CSpanCursor {
public:
    explicit CSpanCursor(const std::vector<SSpan>& spans) : m_spans(spans) {}
    bool Touches(std::size_t begin, std::size_t end) {
        while (m_next < m_spans.size() && m_spans[m_next].end <= begin) ++m_next;
        return m_next < m_spans.size() && m_spans[m_next].begin < end;
    }
    // Where the first span that touches [begin, end) begins (begin at the earliest); end if none.
    std::size_t NextTouching(std::size_t begin, std::size_t end) {
        if (!Touches(begin, end)) return end;
        return std::max<std::size_t>(begin, m_spans[m_next].begin);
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
        Reserve(out, m_text.size());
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
        while (at + length < m_text.size() && length < 4 &&
               IsContinuation(static_cast<unsigned char>(m_text[at + length])))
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
        for (std::size_t at = open + 1; at < close;) {
            const std::size_t blot = m_cursor.NextTouching(at, close);
            if (blot == close) {
                m_out->append(m_text.substr(at, close - at));
                break;
            }
            // What stands before the blot, to the start of the character or escape it begins in.
            const std::size_t begin = UnitStart(at, blot);
            m_out->append(m_text.substr(at, begin - at));
            m_out->append(kSecretBlot);
            at = begin;
            while (at < close) {
                const std::size_t length = std::min(UnitLength(at), close - at);
                if (!m_cursor.Touches(at, at + length)) break;
                at += length;
            }
        }
        *m_out += '"';
        return true;
    }

    // The start of the character or escape that holds `inside`, reading from `from` (a start).
    std::size_t UnitStart(std::size_t from, std::size_t inside) const {
        const char* text = m_text.data();
        for (std::size_t at = from;;) {
            const void* found = std::memchr(text + at, '\\', inside - at);
            if (found == nullptr) break;
            const auto escape = static_cast<std::size_t>(static_cast<const char*>(found) - text);
            const std::size_t end = escape + UnitLength(escape);
            if (end > inside) return escape;
            at = end;
            if (at >= inside) return inside;
        }
        std::size_t start = inside;
        for (int i = 0; i < 3 && start > from && IsContinuation(static_cast<unsigned char>(text[start])); ++i) --start;
        return start;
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
    Reserve(out, text.size());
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

}  // namespace gate

struct CAnswerGate::SImpl {
    std::vector<std::string> secrets;
    gate::CRunTable runs;
};

CAnswerGate::CAnswerGate(const std::vector<std::string>& secrets) : m_impl(std::make_unique<SImpl>()) {
    for (const std::string& secret : secrets) {
        if (secret.empty() ||
            std::find(m_impl->secrets.begin(), m_impl->secrets.end(), secret) != m_impl->secrets.end())
            continue;
        m_impl->secrets.push_back(secret);
        m_impl->runs.AddSecret(secret);
    }
}

CAnswerGate::~CAnswerGate() = default;
CAnswerGate::CAnswerGate(CAnswerGate&&) noexcept = default;
CAnswerGate& CAnswerGate::operator=(CAnswerGate&&) noexcept = default;

std::string CAnswerGate::Blot(std::string_view text) const {
    if (text.empty()) return std::string();
    // Far beyond what an answer may be: nothing of it is looked at, so nothing is handed on.
    if (text.size() >= std::numeric_limits<gate::Offset>::max())
        return "[" + std::to_string(text.size()) + " bytes left out]";
    gate::CRunTable runs = m_impl->runs;
    gate::CFoundValues found(m_impl->secrets, runs);
    gate::CAnswerReader reader(text, runs, &found, true);
    reader.Read();
    std::vector<gate::SSpan> spans = reader.Spans();
    if (reader.FoundBefore() > 0) {
        // The values of secret fields found were looked for only from where each was found.
        gate::CAnswerReader before(text.substr(0, reader.FoundBefore()), found.Runs(), nullptr, false);
        before.Read();
        std::vector<gate::SSpan> more = before.Spans();
        spans.insert(spans.end(), more.begin(), more.end());
        spans = gate::CAnswerReader::Merged(std::move(spans));
    }
    return gate::Write(text, spans);
}

std::string CAnswerGate::Pass(std::string_view text) const { return CutAnswerText(Blot(text)); }

void CollectSecretFields(std::string_view json, std::vector<std::string>& secrets) {
    const auto value = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!value.is_discarded()) gate::CollectFrom(value, secrets);
}

std::string BlotAnswer(std::string_view body, const std::vector<std::string>& secrets) {
    return CAnswerGate(secrets).Blot(body);
}

std::string CutAnswerText(std::string text) {
    if (text.size() <= kMaxAnswerText) return text;
    std::size_t cut = kMaxAnswerText;
    while (cut > 0 && gate::IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
    const std::size_t left = text.size() - cut;
    text.resize(cut);
    text += " [" + std::to_string(left) + " more bytes left out]";
    return text;
}

}  // namespace agentclientlib::internal
