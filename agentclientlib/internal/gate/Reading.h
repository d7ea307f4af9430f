#pragma once

// Reading a text through all its views. Guarantees:
// - every view reachable from the root by decoding one family at a time, up to kMaxDepth
//   decodings deep, is read once (views reached by two paths, the same characters at the same
//   bytes, once);
// - in each, every run of a secret of the tables that holds a character the view decoded is
//   blotted (in the root, every run), and so is every secret field's value it finds
//   (Records.h), whose value is then a secret of the answer too (CFoundValues);
// - what it reads is bounded by SBudget: when a reading would pass it, it stops and says so,
//   and the caller fails closed.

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
    // Values found beyond these are left where they stand.
    static constexpr std::size_t kMaxValues = 64;
    static constexpr std::size_t kMaxValueSize = 1024;

    // `known`: the secrets already looked for, not added again.
    explicit CFoundValues(const std::vector<std::string>& known) : m_known(known) {}

    // The value as a view shows it (a JSON string's content, or a number); whether it is new.
    bool Add(std::string_view written);

    bool Empty() const { return m_added == 0; }
    bool Full() const { return m_added == kMaxValues; }
    // Whether a field whose value the text cut short was seen (and blotted to its end) since
    // the last time this was asked.
    void NoteCutShort() { m_cutShort = true; }
    bool TakeCutShort() { return std::exchange(m_cutShort, false); }
    const CRunTable& Runs() const { return m_runs; }
    const std::vector<std::string>& Values() const { return m_values; }

private:
    std::vector<std::string> m_known;
    std::unordered_set<std::string> m_seen;
    std::vector<std::string> m_values;
    CRunTable m_runs;
    std::size_t m_added = 0;
    bool m_cutShort = false;
};

// Reads `text` through its views, looking for the runs of `tables` and, with `found`, for
// secret fields (whose values it adds to `found`); adds what to blot to `spans`. False when
// the budget ran out first.
bool ReadViews(std::string_view text, const std::vector<const CRunTable*>& tables, CFoundValues* found, CSpans& spans,
               SBudget& budget);

}  // namespace agentclientlib::internal::gate
