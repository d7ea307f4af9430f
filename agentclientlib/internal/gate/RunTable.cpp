/*
 * Indexes every form of each secret as fixed-length runs of canonical code points, so a reader
 * rolling the same polynomial hash over a view can test each window. AddSecret expands a secret
 * into its decodings. AddForm hashes each window of a form into m_slots, an open-addressing table
 * with linear probing that is kept at most half full. It also sets a bit in m_filter as a quick
 * first test. Holds confirms a candidate by its hash, its length and the stored points themselves,
 * so a hash collision alone never counts as a match.
 */
#include "internal/gate/RunTable.h"

#include <algorithm>
#include <functional>

#include "internal/gate/CodePoints.h"
#include "internal/gate/Escapes.h"
#include "internal/gate/HtmlNames.h"
#include "internal/gate/Views.h"

namespace agentclientlib::internal::gate {

namespace {

// Forms of one secret looked for: as given and its own decodings. A secret with more is not
// looked for in part: the table says it is incomplete, and readings with it fail closed.
constexpr std::size_t kMaxSecretForms = 64;

}  // namespace

CRunTable::CRunTable() {
    // m_slots starts at 16 with m_mask 15, and its size stays a power of two so that masking
    // replaces modulo. m_powers[i] is kHashBase to the power i, used to take a window's prefix out
    // of a rolled hash.
    m_filter.assign(std::size_t{1} << kFilterBits, 0);
    m_slots.assign(16, SRun{});
    m_mask = 15;
    m_powers[0] = 1;
    for (std::size_t i = 1; i <= kRunLength; ++i) m_powers[i] = m_powers[i - 1] * kHashBase;
}

void CRunTable::AddSecret(const std::string& secret) {
    if (secret.empty()) return;
    std::vector<std::string> forms{secret};
    // This is a breadth-first closure: each new form is itself decoded by every family. It stops
    // when no family yields a new string, or when 64 forms are reached, which marks the table
    // incomplete.
    for (std::size_t i = 0; i < forms.size() && m_complete; ++i)
        for (const EFamily family : kFamilies) {
            std::string decoded = DecodeOnce(forms[i], family);
            // A decoding that changes nothing, or repeats an earlier form, is not kept.
            if (std::find(forms.begin(), forms.end(), decoded) != forms.end()) continue;
            if (forms.size() == kMaxSecretForms) {
                m_complete = false;
                break;
            }
            forms.push_back(std::move(decoded));
        }
    for (std::string& form : forms) {
        // A form already held from another secret is not indexed twice.
        if (std::find(m_forms.begin(), m_forms.end(), form) != m_forms.end()) continue;
        AddForm(form);
        m_forms.push_back(std::move(form));
    }
}

void CRunTable::AddForm(const std::string& form) {
    // The form's characters as a view of the answer shows them.
    SView view;
    BuildRoot(form, view);
    std::vector<std::uint32_t> points;
    points.reserve(view.units.size());
    // Canonical is applied here just as the reader applies it to views, so the same characters
    // give the same hash.
    for (std::size_t i = 0; i < view.units.size(); ++i) points.push_back(Canonical(view.PointAt(i)));
    if (points.empty()) return;
    for (std::size_t i = 0; i < points.size(); ++i) {
        m_windows1252Letter = m_windows1252Letter || IsWindows1252Letter(points[i]);
        m_beyondAscii = m_beyondAscii || points[i] >= 0x80;
        m_legacyBeforeSemicolon = m_legacyBeforeSemicolon ||
                                  (i + 1 < points.size() && points[i + 1] == ';' && IsLegacyNameCharacter(points[i]));
    }
    const auto base = static_cast<std::uint32_t>(m_points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    // A form shorter than kRunLength is one run of its full length; a longer one of n characters
    // gives n - kRunLength + 1 overlapping runs. Lengths are kept sorted longest first.
    const std::size_t length = std::min(points.size(), kRunLength);
    if (std::find(m_lengths.begin(), m_lengths.end(), length) == m_lengths.end()) {
        m_lengths.push_back(static_cast<std::uint8_t>(length));
        std::sort(m_lengths.begin(), m_lengths.end(), std::greater<>());
    }
    for (std::size_t at = 0; at + length <= points.size(); ++at) {
        std::uint64_t hash = 0;
        // The +1 keeps a character 0 from leaving the hash unchanged, and the formula is the same
        // one the reader rolls.
        for (std::size_t i = 0; i < length; ++i) hash = hash * kHashBase + points[at + i] + 1;
        Insert(SRun{hash, base + static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(length)});
    }
}

bool CRunTable::Holds(std::uint64_t hash, std::size_t length, const std::uint32_t* points) const {
    const std::uint64_t mixed = Mixed(hash, length);
    for (std::size_t slot = static_cast<std::size_t>(mixed >> 6) & m_mask;; slot = (slot + 1) & m_mask) {
        const SRun& run = m_slots[slot];
        // A slot of length 0 is empty and ends the probe. Insert keeps the table at most half
        // full, so an empty slot is always reached.
        if (run.length == 0) return false;
        if (run.hash == hash && run.length == length && std::equal(points, points + length, m_points.begin() + run.at))
            return true;
    }
}

void CRunTable::Insert(const SRun& run) {
    // Grows before an insert would make the table more than half full. With 16 slots the ninth run
    // gives (8+1)*2 = 18 > 16, so the table doubles to 32 and the old runs are inserted again.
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
            // The filter word is chosen by the hash's top kFilterBits bits, and the bit within it
            // by the low six.
            m_filter[mixed >> (64 - kFilterBits)] |= std::uint64_t{1} << (mixed & 63);
            return;
        }
        // A run with the same characters from another position is stored only once.
        if (here.hash == run.hash && here.length == run.length &&
            std::equal(m_points.begin() + here.at, m_points.begin() + here.at + here.length, m_points.begin() + run.at))
            return;
    }
}

}  // namespace agentclientlib::internal::gate
