#pragma once

// The bytes of a text to blot. Guarantees: every span added is covered by what Sorted()
// returns, which is in order, with no two spans overlapping or touching; however many are
// added, the spans held are never many more than the text's bytes.

#include <algorithm>
#include <vector>

#include "internal/gate/CodePoints.h"

namespace agentclientlib::internal::gate {

struct SSpan {
    Offset begin;
    Offset end;
};

class CSpans {
public:
    void Add(Offset begin, Offset end) {
        if (begin >= end) return;
        // Most come in order, each after or over the last one.
        if (!m_spans.empty() && m_spans.back().begin <= begin && begin <= m_spans.back().end) {
            m_spans.back().end = std::max(m_spans.back().end, end);
            return;
        }
        m_spans.push_back(SSpan{begin, end});
        if (m_spans.size() >= m_coalesceAt) Coalesce();
    }

    bool Empty() const { return m_spans.empty(); }

    const std::vector<SSpan>& Sorted() {
        Coalesce();
        return m_spans;
    }

private:
    void Coalesce() {
        std::sort(m_spans.begin(), m_spans.end(), [](const SSpan& a, const SSpan& b) { return a.begin < b.begin; });
        std::size_t kept = 0;
        for (const SSpan& span : m_spans) {
            if (kept > 0 && span.begin <= m_spans[kept - 1].end)
                m_spans[kept - 1].end = std::max(m_spans[kept - 1].end, span.end);
            else
                m_spans[kept++] = span;
        }
        m_spans.resize(kept);
        m_coalesceAt = std::max<std::size_t>(1024, kept * 2);
    }

    std::vector<SSpan> m_spans;
    std::size_t m_coalesceAt = 1024;
};

}  // namespace agentclientlib::internal::gate
