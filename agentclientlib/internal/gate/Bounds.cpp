#include "internal/gate/Bounds.h"

#include <algorithm>
#include <unordered_set>

#include "internal/gate/Records.h"

namespace agentclientlib::internal::gate {

namespace {

// Around a name: room for its opening quote however deeply escaped, and for the rest of the
// field: most values fit the first reading, longer ones the second; a value longer still
// fails the reading (closed).
constexpr std::size_t kBeforeName = 64;
constexpr std::size_t kAfterName = 512;
constexpr std::size_t kLongAfterName = 4096;
// What all those readings together may take of a long text.
constexpr std::size_t kMaxFieldReading = 1024 * 1024;

}  // namespace

bool FindFieldValues(std::string_view text, std::vector<std::string>& values, SBudget& budget) {
    CFoundValues found({});
    CSpans unused;  // the values are blotted where the text handed on holds them
    // A peer that repeats a record writes the same bytes around each of its names: read once.
    std::unordered_set<std::string_view> read;
    std::size_t reading = 0;
    for (const std::string_view name : kSecretFields) {
        for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
            const std::size_t next = at + name.size();
            // The name's closing quote, or an escape that writes one.
            if (next >= text.size() || std::string_view("\"\\%&").find(text[next]) == std::string_view::npos) continue;
            const std::size_t begin = at - std::min(at, kBeforeName);
            std::string_view around = text.substr(begin, std::min(text.size(), next + kAfterName) - begin);
            if (!read.insert(around).second) continue;
            // A value longer than the first reading takes: read again, further.
            for (int pass = 0;; ++pass) {
                reading += around.size();
                if (reading > kMaxFieldReading) return false;
                found.SetReadTo(begin + around.size() < text.size());
                if (!ReadViews(around, {}, &found, unused, budget)) return false;
                const Offset cut = found.TakeCutShort();
                if (cut == CFoundValues::kNotCut) break;
                // This name's value runs on beyond the second reading too (a record whose
                // key comes after the name is read around its own name).
                if (pass == 1) {
                    if (cut < next - begin) return false;
                    break;
                }
                around = text.substr(begin, std::min(text.size(), next + kLongAfterName) - begin);
            }
        }
    }
    values.insert(values.end(), found.Values().begin(), found.Values().end());
    return true;
}

std::size_t CharacterStart(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    for (int i = 0; i < 3 && at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++i) --at;
    return at;
}

}  // namespace agentclientlib::internal::gate
