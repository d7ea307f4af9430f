#pragma once

// The runs of the secrets the gate looks for. Guarantees:
// - every run of kRunLength characters of each secret is there, and each secret shorter than
//   that whole; so are the runs of a secret's own decodings (a secret that holds "%41" or
//   "&amp;" as characters stands in an answer decoded along with the answer's quoting);
// - characters compare canonical (CodePoints.h): what holds a run compares equal to it;
// - Find answers from the characters and the polynomial hash of the characters a reader keeps,
//   so that the run ending at any character costs one hash and, mostly, one filter bit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace agentclientlib::internal::gate {

// Characters of a secret that give it away.
inline constexpr std::size_t kRunLength = 8;

inline constexpr std::uint64_t kHashBase = 0x100000001B3ull * 0x9E3779B97F4A7C15ull | 1;

class CRunTable {
public:
    CRunTable();

    // The secret and its own decodings.
    void AddSecret(const std::string& secret);

    bool Empty() const { return m_lengths.empty(); }
    // False when a secret had more forms than the table holds (kMaxSecretForms): what is read
    // with it then fails closed.
    bool Complete() const { return m_complete; }
    // Whether a secret holds a character beyond ASCII: only then can mojibake of it differ
    // from it.
    bool HoldsBeyondAscii() const { return m_beyondAscii; }
    // Whether a secret holds a letter that a byte of Windows-1252 stands for: only then can a
    // view read again in Windows-1252 show a run of it that the view does not.
    bool HoldsWindows1252Letter() const { return m_windows1252Letter; }
    // Whether a secret holds a character a legacy HTML name stands for followed by ';': only
    // then does a writer that leaves out those names' ';' write something that reads otherwise.
    bool HoldsLegacyNameBeforeSemicolon() const { return m_legacyBeforeSemicolon; }
    // The lengths of the runs looked for, longest first (kRunLength when a secret is as long).
    const std::vector<std::uint8_t>& Lengths() const { return m_lengths; }
    std::uint64_t Power(std::size_t length) const { return m_powers[length]; }

    // A first look at the run of `length` characters whose hash is `hash`, that most
    // characters which end no run fail.
    bool MayHold(std::uint64_t hash, std::size_t length) const {
        const std::uint64_t mixed = Mixed(hash, length);
        return (m_filter[mixed >> (64 - kFilterBits)] & (std::uint64_t{1} << (mixed & 63))) != 0;
    }
    // Whether the `length` characters `points` (canonical), whose hash is `hash`, are a run of
    // a secret.
    bool Holds(std::uint64_t hash, std::size_t length, const std::uint32_t* points) const;

private:
    struct SRun {
        std::uint64_t hash = 0;
        std::uint32_t at = 0;      // in m_points
        std::uint32_t length = 0;  // 0: a free slot
    };

    static std::uint64_t Mixed(std::uint64_t hash, std::size_t length) {
        std::uint64_t x = hash ^ (length * 0xD6E8FEB86659FD93ull);
        x ^= x >> 32;
        x *= 0x9E3779B97F4A7C15ull;
        return x ^ (x >> 29);
    }

    void AddForm(const std::string& form);
    void Insert(const SRun& run);

    // One bit of 2^16 per run, from the top bits of the mixed hash (the slot takes bits 6 up).
    static constexpr unsigned kFilterBits = 10;
    std::vector<std::uint64_t> m_filter;
    std::vector<std::uint32_t> m_points;
    std::vector<SRun> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
    std::vector<std::uint8_t> m_lengths;
    std::vector<std::string> m_forms;
    bool m_windows1252Letter = false;
    bool m_beyondAscii = false;
    bool m_complete = true;
    bool m_legacyBeforeSemicolon = false;
    std::uint64_t m_powers[kRunLength + 1] = {};
};

}  // namespace agentclientlib::internal::gate
