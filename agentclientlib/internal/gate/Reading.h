#pragma once

// Reading a text through all its views. Guarantees:
// - every view reachable from the root by decoding one family at a time, up to kMaxDepth
//   decodings deep, is read once (views reached by two paths, the same characters at the same
//   bytes, once);
// - in each, every run of a secret of the tables that holds a character the view decoded is
//   blotted (in the root, every run), and so is every secret field's value it finds
//   (Records.h), whose value is then a secret of the answer too (CFoundValues);
// - what it reads is bounded by SBudget, the values it finds by CFoundValues' counts, and the
//   forms of a secret by the table's: when a reading would pass any of them, or a table is
//   incomplete, it stops and says so, and the caller fails closed.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/gate/RunTable.h"
#include "internal/gate/Spans.h"
#include "internal/gate/Views.h"

namespace agentclientlib::internal::gate {

// Decodings of decodings followed (quoting in JSON eight times over, then encoded twice...).
inline constexpr std::size_t kMaxDepth = 16;

// What one answer's readings may cost: characters of views built and views read.
struct SBudget {
    std::size_t units;
    std::size_t views;
};

// The values of secret fields found in an answer: secrets too, wherever else they stand in it.
class CFoundValues {
public:
    // What one answer's values may be: beyond either, the reading fails closed.
    static constexpr std::size_t kMaxValues = 64;
    static constexpr std::size_t kMaxValueBytes = 64 * 1024;

    // `known`: the secrets already looked for, not added again.
    explicit CFoundValues(const std::vector<std::string>& known) : m_known(known) {}

    // The value as a view shows it (a JSON string's content, or a number); whether it is new.
    bool Add(std::string_view written);
    // A value that the end of the text read cuts short. Where that end is the text's own, what
    // there is of the value is added; where the text goes on beyond what is read (`SetReadTo`),
    // the place of the record's key is noted instead, to be read further.
    void AddCutShort(std::string_view written, Offset key);
    // Whether the text read ends before the text itself does.
    void SetReadTo(bool textGoesOn) { m_textGoesOn = textGoesOn; }

    bool Empty() const { return m_values.empty(); }
    // Whether a count ran out or a value had more forms than a table holds: what was found
    // cannot all be looked for.
    bool Overflowed() const { return m_overflowed; }
    // The first byte of the first key whose value was cut short by the end of what was read,
    // since the last time this was asked; none: kNotCut.
    static constexpr Offset kNotCut = ~Offset{0};
    Offset TakeCutShort() { return std::exchange(m_cutShort, kNotCut); }
    const CRunTable& Runs() const { return m_runs; }
    const std::vector<std::string>& Values() const { return m_values; }

private:
    std::vector<std::string> m_known;
    std::unordered_set<std::string> m_seen;
    std::vector<std::string> m_values;
    CRunTable m_runs;
    std::size_t m_bytes = 0;
    bool m_overflowed = false;
    bool m_textGoesOn = false;
    Offset m_cutShort = kNotCut;
};

// Reads `text` through its views, looking for the runs of `tables` and, with `found`, for
// secret fields (whose values it adds to `found`); adds what to blot to `spans`. False when
// the budget or a count ran out first, or a table is incomplete.
bool ReadViews(std::string_view text, const std::vector<const CRunTable*>& tables, CFoundValues* found, CSpans& spans,
               SBudget& budget);

}  // namespace agentclientlib::internal::gate
