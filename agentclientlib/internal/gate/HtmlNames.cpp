/*
 * Looks up HTML character-reference names in a table sorted by name, and tells which characters a
 * legacy (bare) name stands for. Compile-time checks require the table to be strictly ordered,
 * which binary search needs and which rules out duplicates, and its longest names to equal
 * kMaxHtmlName and kMaxBareHtmlName, the lengths Escapes.cpp sizes its name buffers by.
 */
#include "internal/gate/HtmlNames.h"

#include <algorithm>
#include <iterator>

namespace agentclientlib::internal::gate {

namespace {

constexpr SHtmlName kHtmlNames[] = {
#include "internal/gate/HtmlNames.inc"
};

constexpr bool InOrder() {
    for (std::size_t i = 1; i < std::size(kHtmlNames); ++i)
        if (!(kHtmlNames[i - 1].name < kHtmlNames[i].name)) return false;
    return true;
}
static_assert(InOrder(), "the names are looked up by binary search");

constexpr bool Longest() {
    std::size_t longest = 0, bare = 0;
    for (const SHtmlName& row : kHtmlNames) {
        longest = std::max(longest, row.name.size());
        if (row.bare) bare = std::max(bare, row.name.size());
    }
    return longest == kMaxHtmlName && bare == kMaxBareHtmlName;
}
static_assert(Longest(), "the readers take names up to these lengths");

}  // namespace

const SHtmlName* FindHtmlName(std::string_view name) {
    const auto* end = std::end(kHtmlNames);
    // lower_bound finds the first name not below the key; the equality test then rejects a longer
    // name that merely follows it.
    const auto* found = std::lower_bound(std::begin(kHtmlNames), end, name,
                                         [](const SHtmlName& row, std::string_view key) { return row.name < key; });
    return found != end && found->name == name ? found : nullptr;
}

bool IsLegacyNameCharacter(std::uint32_t point) {
    // Built once, on the first call; only a bare name's first character below 256 is marked, and
    // its second is ignored.
    static const bool* const kLegacy = [] {
        static bool legacy[256] = {};
        for (const SHtmlName& row : kHtmlNames)
            if (row.bare && row.first < 256) legacy[row.first] = true;
        return legacy;
    }();
    return point < 256 && kLegacy[point];
}

}  // namespace agentclientlib::internal::gate
