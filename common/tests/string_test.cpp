/*
 * Tests the string helpers and the strict integer parser, mostly as tables. Each test loops over a
 * local case array and streams the input into the failure message, so a failing row can be
 * identified. The split cases use a parameterized suite whose rows are named through PrintTo and
 * the name generator.
 */
#include "common/string.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using common::string::SplitMode;

// The trimmed set is space, tab, carriage return, newline, vertical tab and form feed, and only at
// the two ends; the inner double spaces of "  a  b  " stay.
TEST(StringTrimTest, RemovesOnlyTheWhitespaceSetAtBothEnds) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {" \tx y\r\n", "x y"},      {"\v\f", ""}, {"", ""}, {"x", "x"}, {"  a  b  ", "a  b"},
        {"\xa0x\xa0", "\xa0x\xa0"},  // bytes outside the set stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::string::Trim(c.input), c.expected) << "input: '" << c.input << "'";
    }
}

// Only letters change case; digits, '-' and '.' pass through unchanged. Ignoring case does not
// ignore length, so "abc" against "ab" is false either way.
TEST(StringCaseTest, MapsEveryByteAndComparesIgnoringCase) {
    EXPECT_EQ(common::string::ToUpper("Default-1.x"), "DEFAULT-1.X");
    EXPECT_EQ(common::string::ToLower("DeFAULT-1.X"), "default-1.x");

    const struct {
        const char* a;
        const char* b;
        bool ignoreCase;
        bool expected;
    } cases[] = {
        {"Default", "DEFAULT", true, true}, {"Default", "DEFAULT", false, false},
        {"abc", "ab", true, false},         {"", "", true, true},
        {"same", "same", false, true},      {"a1-b", "A1-B", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::string::Equals(c.a, c.b, c.ignoreCase), c.expected)
            << c.a << " vs " << c.b << " ignoreCase=" << c.ignoreCase;
    }
}

// An empty prefix, suffix or needle matches any text. A needle longer than the text never matches.
// A match anywhere but the named end does not count, as "xab" and "abca" show.
TEST(StringSearchTest, PrefixSuffixAndContains) {
    EXPECT_TRUE(common::string::StartsWith("abc", ""));
    EXPECT_TRUE(common::string::StartsWith("abc", "ab"));
    EXPECT_FALSE(common::string::StartsWith("ab", "abc"));
    EXPECT_FALSE(common::string::StartsWith("xab", "ab"));
    EXPECT_TRUE(common::string::EndsWith("abc", ""));
    EXPECT_TRUE(common::string::EndsWith("abc", "bc"));
    EXPECT_FALSE(common::string::EndsWith("ab", "abc"));
    EXPECT_FALSE(common::string::EndsWith("abca", "bc"));
    EXPECT_TRUE(common::string::Contains("abc", ""));
    EXPECT_TRUE(common::string::Contains("abc", "b"));
    EXPECT_FALSE(common::string::Contains("abc", "d"));
}

// An empty list gives an empty string. An empty item still gets a separator on each side ("a, ,
// c"). The same call accepts a vector of string_view.
TEST(StringJoinTest, PutsTheSeparatorOnlyBetweenItems) {
    EXPECT_EQ(common::string::Join(", ", std::vector<std::string>{}), "");
    EXPECT_EQ(common::string::Join(", ", std::vector<std::string>{"x"}), "x");
    EXPECT_EQ(common::string::Join(", ", std::vector<std::string>{"a", "", "c"}), "a, , c");
    EXPECT_EQ(common::string::Join(". ", std::vector<std::string_view>{"a", "b"}), "a. b");
}

// The "aa" row shows that inserted text is not searched again: each "a" becomes "aa" once, giving
// "aaaa", where rescanning would never end. The last check collapses a 400000-byte text of
// repeated "<x>y" to 100000 'y'.
TEST(StringReplaceTest, ReplacesEveryOccurrenceWithoutRescanningInsertedText) {
    const struct {
        const char* text;
        const char* oldValue;
        const char* newValue;
        const char* expected;
    } cases[] = {
        {"a.b.c", ".", "", "abc"},  {"aa", "a", "aa", "aaaa"}, {"/src/x/src/", "/src/", "", "x"},
        {"none", "z", "y", "none"}, {"", "z", "y", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::string::Replace(c.text, c.oldValue, c.newValue), c.expected) << c.text;
    }
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "<x>y";
    EXPECT_EQ(common::string::Replace(many, "<x>", ""), std::string(100000, 'y'));
}

// An empty oldValue is refused with a runtime_error carrying this exact text. FAIL is reached only
// if Replace returns normally.
TEST(StringReplaceTest, EmptyOldValueThrows) {
    try {
        common::string::Replace("abc", "", "x");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "'oldValue' cannot be empty");
    }
}

struct SplitCase {
    const char* name;
    std::string text;
    SplitMode mode;
    std::vector<std::string> expected;
};

// gtest finds this overload to print the parameter, so a failing row reports its name rather than
// the struct's raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class StringSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StringSplitTest, SplitsAtTheDelimiter) {
    const auto& c = GetParam();
    EXPECT_EQ(common::string::Split(c.text, ',', c.mode), c.expected);
}

// Under KeepEmpty, n delimiters give n+1 pieces, so "," yields two empty strings and "" yields
// one. SkipEmpty drops every empty piece, so "" yields none.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringSplitTest,
    ::testing::Values(SplitCase{"TrailingDelimiterKeep", "a,b,", SplitMode::KeepEmpty, {"a", "b", ""}},
                      SplitCase{"TrailingDelimiterSkip", "a,b,", SplitMode::SkipEmpty, {"a", "b"}},
                      SplitCase{"LeadingDelimiterKeep", ",a", SplitMode::KeepEmpty, {"", "a"}},
                      SplitCase{"LeadingDelimiterSkip", ",a", SplitMode::SkipEmpty, {"a"}},
                      SplitCase{"EmptyKeep", "", SplitMode::KeepEmpty, {""}},
                      SplitCase{"EmptySkip", "", SplitMode::SkipEmpty, {}},
                      SplitCase{"NoDelimiter", "abc", SplitMode::KeepEmpty, {"abc"}},
                      SplitCase{"InnerEmptyKeep", "a,,b", SplitMode::KeepEmpty, {"a", "", "b"}},
                      SplitCase{"OnlyDelimiterKeep", ",", SplitMode::KeepEmpty, {"", ""}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Lines break only at '\n', so "a\r\nb\n" keeps the '\r' on "a". Under the default mode, the
// trailing newline adds a final empty line.
TEST(StringSplitLinesTest, KeepsCarriageReturns) {
    EXPECT_EQ(common::string::SplitLines("a\r\nb\n"), (std::vector<std::string>{"a\r", "b", ""}));
    EXPECT_EQ(common::string::SplitLines("a\n\nb", SplitMode::SkipEmpty), (std::vector<std::string>{"a", "b"}));
}

// Quote wraps the text without escaping the quotes inside it. Unquote strips at most one quote
// from each end on its own: a lone "\"" becomes "", and three quotes leave the middle one.
TEST(StringQuoteTest, QuotesAndUnquotes) {
    EXPECT_EQ(common::string::Quote("a \"b\""), "\"a \"b\"\"");
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"\"x\"", "x"}, {"\"x", "x"}, {"x\"", "x"}, {"\"", ""}, {"", ""}, {"\"\"\"", "\""}, {"x", "x"}};
    for (const auto& c : cases) {
        EXPECT_EQ(common::string::Unquote(c.text), c.expected) << c.text;
    }
}

// Only an optional '-' followed by decimal digits is accepted, with leading zeros allowed and the
// full int64 range from min to max. A '+' sign, spaces, a newline, a fraction or hex is refused.
// The value is checked only for accepted rows.
TEST(TryParseInt64Test, AcceptsOnlyStrictDecimalIntegersInRange) {
    const struct {
        std::string text;
        bool accepted;
        int64_t value;
    } cases[] = {
        {"0", true, 0},
        {"-17", true, -17},
        {"007", true, 7},
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.0", false, 0},
        {"1\n", false, 0},
        {"0x10", false, 0},
        {std::string("12\0"
                     "34",
                     5),
         true, 12},  // stops at the NUL, as a C string
    };
    for (const auto& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(common::utilities::helpers::TryParseInt64(c.text, value), c.accepted) << "'" << c.text << "'";
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
