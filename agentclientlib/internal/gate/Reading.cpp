#include "internal/gate/Reading.h"

#include <algorithm>

#include "internal/gate/Escapes.h"
#include "internal/gate/Records.h"
#include "internal/gate/Views.h"

namespace agentclientlib::internal::gate {

bool CFoundValues::Add(std::string_view written) {
    if (m_overflowed) return false;
    // A peer that repeats one record writes the same value many times.
    if (!m_seen.emplace(written).second) return false;
    // The view shows a string's content as the JSON string holds it.
    std::string value = DecodeOnce(written, EFamily::Backslash);
    if (value.empty() || value == "***" || std::find(m_known.begin(), m_known.end(), value) != m_known.end())
        return false;
    m_bytes += value.size();
    if (m_values.size() == kMaxValues || m_bytes > kMaxValueBytes) {
        m_overflowed = true;
        return false;
    }
    m_runs.AddSecret(value);
    m_overflowed = !m_runs.Complete();
    m_known.push_back(value);
    m_values.push_back(std::move(value));
    return true;
}

void CFoundValues::AddCutShort(std::string_view written, Offset key) {
    if (!m_textGoesOn) {
        Add(written);
        return;
    }
    m_cutShort = std::min(m_cutShort, key);
}

namespace {

class CViewWalk {
public:
    CViewWalk(const std::vector<const CRunTable*>& tables, CFoundValues* found, CSpans& spans, SBudget& budget)
        : m_tables(tables),
          m_found(found),
          m_spans(spans),
          m_budget(budget) {
        for (const CRunTable* table : tables) {
            m_charset = m_charset || table->HoldsWindows1252Letter();
            m_bareHtml = m_bareHtml || table->HoldsLegacyNameBeforeSemicolon();
            m_mojibake = m_mojibake || table->HoldsBeyondAscii();
            m_complete = m_complete && table->Complete();
        }
    }

    bool Walk(std::string_view text) {
        if (!m_complete) return false;
        m_views.resize(kMaxDepth + 1);
        if (!Charge(text.size())) return false;
        BuildRoot(text, m_views[0]);
        NoteFamilies(m_views[0]);
        return Visit(0);
    }

private:
    // A view is built from a whole parent, whether it turns out new or not.
    bool Charge(std::size_t units) {
        if (m_budget.units < units || m_budget.views == 0) return false;
        m_budget.units -= units;
        --m_budget.views;
        return true;
    }

    // `afterMojibake`: the view was reached by reading mojibake back. That makes letters beyond
    // ASCII only, which no escape begins with or is made of, so no escape needs decoding after
    // it: the path goes on with mojibake alone (a text in mojibake twice).
    bool Visit(std::size_t depth, bool afterMojibake = false) {
        const SView& view = m_views[depth];
        if (!Search(view)) return false;
        // The view in another character set: needed last only, so read here and left.
        if (view.fromBytes && m_charset) {
            if (!Charge(view.units.size())) return false;
            BuildCharsetReading(view, m_charsetView);
            if (!Search(m_charsetView)) return false;
        }
        if (depth == kMaxDepth) return true;
        bool hadChild = false;
        for (const EFamily family : kFamilies) {
            if ((view.families & FamilyBit(family)) == 0 || (family == EFamily::HtmlBare && !m_bareHtml) ||
                (family == EFamily::Mojibake && !m_mojibake) || (afterMojibake && family != EFamily::Mojibake))
                continue;
            if (!Charge(view.units.size())) return false;
            SView& child = m_views[depth + 1];
            if (!BuildChild(view, family, child)) continue;
            // Two paths can only meet once the walk has branched. The views read before it first
            // branched are not remembered: they make one chain, each shorter than the last, so
            // at worst a view equal to one of them is read a second time.
            m_branched = m_branched || hadChild;
            hadChild = true;
            if (m_branched && !m_seen.insert(HashOf(child)).second) continue;
            NoteFamilies(child);
            if (!Visit(depth + 1, family == EFamily::Mojibake)) return false;
        }
        return true;
    }

    // False when a value found could not be added to what is looked for.
    bool Search(const SView& view) {
        for (const CRunTable* table : m_tables) Runs(view, *table);
        if (m_found == nullptr) return true;
        Records(view);
        return !m_found->Overflowed();
    }

    // The runs of the table's secrets that hold a character the view decoded. Characters far
    // from any such are passed over: the hash is rolled only from a run's length before one.
    void Runs(const SView& view, const CRunTable& table) {
        if (table.Empty()) return;
        const std::vector<std::uint8_t>& lengths = table.Lengths();
        const std::size_t longest = lengths.front();
        constexpr std::size_t kRing = 16;
        static_assert(kRing > kRunLength);
        std::uint64_t hashes[kRing] = {};  // of the characters rolled before i, at i % kRing
        std::uint32_t points[kRing] = {};  // the character at i, at i % kRing
        std::uint64_t hash = 0;
        std::size_t rolled = 0;     // characters up to here are in the hash
        std::size_t decodedTo = 0;  // 1 + the last character the view decoded
        const std::size_t size = view.units.size();
        for (std::size_t i = 0; i < size; ++i) {
            if (!view.root && decodedTo + longest <= i) {
                // No run ending here holds a decoded character: on to the next one decoded.
                while (i < size && (view.units[i].point & kDecodedBit) == 0) ++i;
                if (i == size) return;
                const std::size_t from = i + 1 >= longest ? i + 1 - longest : 0;
                if (rolled < from) {
                    rolled = from;
                    hash = 0;
                    hashes[from % kRing] = 0;
                }
            }
            for (; rolled <= i; ++rolled) {
                const std::uint32_t point = Canonical(view.PointAt(rolled));
                hash = hash * kHashBase + point + 1;
                hashes[(rolled + 1) % kRing] = hash;
                points[rolled % kRing] = point;
            }
            if (view.Decoded(i)) decodedTo = i + 1;
            for (const std::uint8_t length : lengths) {
                // A run without a character decoded here was looked for in the parent.
                if (i + 1 < length || decodedTo + length <= i + 1) continue;
                const std::size_t first = i + 1 - length;
                const std::uint64_t run = hash - hashes[first % kRing] * table.Power(length);
                if (!table.MayHold(run, length)) continue;
                std::uint32_t window[kRunLength];
                for (std::size_t k = 0; k < length; ++k) window[k] = points[(first + k) % kRing];
                if (table.Holds(run, length, window)) {
                    m_spans.Add(view.units[first].begin, view.EndOf(i));
                    break;
                }
            }
        }
    }

    // The values of secret fields, blotted whole, and secrets of the answer from here on.
    void Records(const SView& view) {
        m_records.clear();
        FindRecords(view, m_records);
        for (const SRecord& record : m_records) {
            const Offset end = record.cutShort ? view.end : view.EndOf(record.last - 1);
            m_spans.Add(view.units[record.first].begin, end);
            if (record.cutShort)
                m_found->AddCutShort(ValueText(view, record), view.units[record.key].begin);
            else
                m_found->Add(ValueText(view, record));
        }
    }

    const std::vector<const CRunTable*>& m_tables;
    CFoundValues* m_found;
    CSpans& m_spans;
    SBudget& m_budget;
    std::vector<SView> m_views;
    SView m_charsetView;
    // Whether some secret could show only in a view read again in Windows-1252, read as a
    // writer that leaves out the ';' of legacy names writes, or in mojibake.
    bool m_charset = false;
    bool m_bareHtml = false;
    bool m_mojibake = false;
    bool m_complete = true;
    std::unordered_set<std::uint64_t> m_seen;
    bool m_branched = false;
    std::vector<SRecord> m_records;
};

}  // namespace

bool ReadViews(std::string_view text, const std::vector<const CRunTable*>& tables, CFoundValues* found, CSpans& spans,
               SBudget& budget) {
    return CViewWalk(tables, found, spans, budget).Walk(text);
}

}  // namespace agentclientlib::internal::gate
