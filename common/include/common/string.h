#pragma once

// Byte-string helpers: no UTF-8 decoding, case handling per byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common::string {

enum class SplitMode { KeepEmpty = 0, SkipEmpty = 1 };

// Without leading and trailing "\t\n\v\f\r ".
std::string Trim(std::string text);
std::string ToUpper(std::string text);
std::string ToLower(std::string text);
bool Equals(std::string_view a, std::string_view b, bool ignoreCase = false);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool Contains(std::string_view text, std::string_view part);
std::string Join(std::string_view separator, const std::vector<std::string>& items);
std::string Join(std::string_view separator, const std::vector<std::string_view>& items);
// Replaces every occurrence, resuming after each inserted text; an empty oldValue throws.
std::string Replace(std::string text, std::string_view oldValue, std::string_view newValue);
std::vector<std::string> Split(std::string_view text, char delimiter, SplitMode mode = SplitMode::KeepEmpty);
std::vector<std::string> SplitLines(std::string_view text, SplitMode mode = SplitMode::KeepEmpty);
// "\"text\"", nothing escaped.
std::string Quote(std::string_view text);
// Drops one leading and then one trailing double quotation mark, where present.
std::string Unquote(std::string_view text);

}  // namespace common::string

namespace common::utilities::helpers {

// True when the text (up to its first NUL) is an optional "-" and decimal digits whose value
// fits in int64_t; the value is then in result. Never throws.
bool TryParseInt64(const std::string& text, int64_t& result);

}  // namespace common::utilities::helpers
