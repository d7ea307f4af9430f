#pragma once

// The HTML standard's named character references (all 2,125 names, from HtmlNames.inc, which
// make_html_names.py writes). Guarantees: a name is found exactly as the table spells it (case
// counts: "AMP" and "amp" are both there, "Amp" is not), and `bare` tells the legacy names that
// stand without their ';'.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace agentclientlib::internal::gate {

struct SHtmlName {
    std::string_view name;  // without ';'
    bool bare;              // also stands without ';'
    std::uint32_t first;
    std::uint32_t second;  // 0: the name stands for one character
};

// The longest name, and the longest that stands without ';'.
inline constexpr std::size_t kMaxHtmlName = 31;
inline constexpr std::size_t kMaxBareHtmlName = 6;

// The row of the name; null for none.
const SHtmlName* FindHtmlName(std::string_view name);

// Whether a legacy name (one that stands without ';') stands for the character.
bool IsLegacyNameCharacter(std::uint32_t point);

}  // namespace agentclientlib::internal::gate
