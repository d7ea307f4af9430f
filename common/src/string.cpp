/*
 * Provides string helpers that take text by value or view and return a new result, so the caller's
 * string is never changed. The helpers do not depend on one another, except that SplitLines is
 * Split on '\n'. The file also defines TryParseInt64, which accepts only an optional minus and
 * decimal digits and treats overflow as failure; Version parsing uses it for each dotted part.
 */
#include "common/string.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <locale>

#include <boost/regex.hpp>

#include "common/error.h"

namespace common::string {
namespace {

// These are the six characters the C locale counts as whitespace. Trim strips only these, whatever
// the current locale.
constexpr std::string_view kWhitespace = "\t\n\v\f\r ";

// Both Join overloads use this. An empty range yields an empty string, and a single item yields
// that item with no separator.
template <typename Items>
std::string JoinItems(std::string_view separator, const Items& items) {
    std::string result;
    bool first = true;
    for (const auto& item : items) {
        if (!first) {
            result.append(separator);
        }
        result.append(item);
        first = false;
    }
    return result;
}

}  // namespace

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(kWhitespace);
    // A text that is empty or all whitespace has no non-blank character, so it returns empty
    // before any erase.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kWhitespace);
    // The tail is cut before the head so that 'first' still indexes the original text. For "  ab "
    // first is 2 and last is 3; erasing from 4 and then the first 2 characters leaves "ab".
    text.erase(last + 1);
    text.erase(0, first);
    return text;
}

std::string ToUpper(std::string text) {
    for (auto& c : text) {
        // The cast to unsigned char keeps bytes above 127 in the range std::toupper accepts. Case
        // follows the current C locale, one byte at a time.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string ToLower(std::string text) {
    for (auto& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool Equals(std::string_view a, std::string_view b, bool ignoreCase) {
    // Texts of different lengths never match, even ignoring case, so the loop below can index both
    // views with the same i.
    if (a.size() != b.size()) {
        return false;
    }
    if (!ignoreCase) {
        return a == b;
    }
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ctype.toupper(a[i]) != ctype.toupper(b[i])) {
            return false;
        }
    }
    return true;
}

// substr clamps to the text's length, so a prefix longer than the text yields false. An empty
// prefix always matches.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size check comes first because substr throws std::out_of_range when its start exceeds
    // the size.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string Join(std::string_view separator, const std::vector<std::string>& items) {
    return JoinItems(separator, items);
}

std::string Join(std::string_view separator, const std::vector<std::string_view>& items) {
    return JoinItems(separator, items);
}

std::string Replace(std::string text, std::string_view oldValue, std::string_view newValue) {
    // An empty pattern would be found at every position, and the search would never advance.
    if (oldValue.empty()) {
        COMMON_THROW("'oldValue' cannot be empty");
    }
    std::size_t position = text.find(oldValue);
    if (position == std::string::npos) {
        return text;
    }
    // Built in a second string: replacing in place moves the whole tail once per occurrence.
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    // Matches are taken left to right without overlap, and the search resumes after each one, so
    // inserted text is never rescanned. Replace("aaa", "aa", "b") gives "ba".
    while (position != std::string::npos) {
        result.append(text, copied, position - copied).append(newValue);
        copied = position + oldValue.size();
        position = text.find(oldValue, copied);
    }
    result.append(text, copied, std::string::npos);
    return result;
}

// With KeepEmpty, "a,,b," gives "a", "", "b", "" and an empty text gives one empty part. In the
// other mode the same input gives "a", "b", and an empty text gives none.
std::vector<std::string> Split(std::string_view text, char delimiter, SplitMode mode) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        const std::string_view part =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (mode == SplitMode::KeepEmpty || !part.empty()) {
            parts.emplace_back(part);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // This adds the empty part the loop cannot produce: the one for an empty text, where the loop
    // never runs, or the one after a final delimiter.
    if (mode == SplitMode::KeepEmpty && (text.empty() || text.back() == delimiter)) {
        parts.emplace_back();
    }
    return parts;
}

std::vector<std::string> SplitLines(std::string_view text, SplitMode mode) { return Split(text, '\n', mode); }

// Quotes inside the text are not escaped; the text is only wrapped.
std::string Quote(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result.append("\"").append(text).append("\"");
    return result;
}

// Each end is checked separately, so a quote on one side is removed even if the other side has
// none. A lone quote yields an empty string.
std::string Unquote(std::string_view text) {
    if (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.back() == '"') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

}  // namespace common::string

namespace common::utilities::helpers {

// Returns false when the text is not an optional minus followed by digits (no plus sign, spaces or
// hex), when the value does not fit in long long, or on any exception.
bool TryParseInt64(const std::string& text, int64_t& result) {
    static const boost::regex kInteger(R"(^-?\d+$)");
    try {
        // Only the text before a NUL counts, as for a C string.
        const char* begin = text.c_str();
        const char* end = begin + std::char_traits<char>::length(begin);
        if (!boost::regex_match(begin, end, kInteger)) {
            return false;
        }
        // strtoll reports overflow only through errno, so errno is cleared first to tell a fresh
        // ERANGE from a leftover one.
        errno = 0;
        char* parsedEnd = nullptr;
        const long long value = std::strtoll(begin, &parsedEnd, 10);
        result = static_cast<int64_t>(value);
        // parsedEnd == end confirms that strtoll consumed every character the pattern accepted.
        return errno != ERANGE && parsedEnd == end;
    } catch (...) {
        return false;
    }
}

}  // namespace common::utilities::helpers
