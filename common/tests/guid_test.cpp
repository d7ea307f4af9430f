/*
 * Checks Guid parsing, printing, byte access, ordering, random generation and the
 * ConvertMAGuidFrom wrapper. A table of GuidParseCase rows drives a parameterised test, and each
 * accepted form must print back as the lowercase dashed kSample. PrintTo and the naming lambda
 * make gtest label each row by its name rather than dump the struct.
 */
#include "common/types/guid.h"

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using common::types::Guid;

// Every accepted parse row must print as this lowercase, dashed text.
constexpr const char* kSample = "c6da2169-975a-4865-9e10-f4b453fb981b";

struct GuidParseCase {
    const char* name;
    std::string text;
    bool accepted;
};

// gtest finds this overload by argument-dependent lookup in the same unnamed namespace and uses it
// to show a failing row by name.
void PrintTo(const GuidParseCase& c, std::ostream* os) { *os << c.name; }

class GuidParseTest : public ::testing::TestWithParam<GuidParseCase> {};

// Accepted forms are 32 hex digits, either bare or with all four dashes at the canonical places,
// in any case, optionally inside a matched pair of braces. The EmbeddedNul row has the canonical
// length of 36 but ends in NUL, so the length alone does not decide.
TEST_P(GuidParseTest, AcceptsExactlyTheKnownForms) {
    const auto& c = GetParam();
    const auto parsed = Guid::TryParse(c.text);
    ASSERT_EQ(parsed.has_value(), c.accepted) << c.text;
    if (c.accepted) {
        EXPECT_EQ(parsed->ToString(), kSample);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, GuidParseTest,
    ::testing::Values(GuidParseCase{"Canonical", "c6da2169-975a-4865-9e10-f4b453fb981b", true},
                      GuidParseCase{"UpperCase", "C6DA2169-975A-4865-9E10-F4B453FB981B", true},
                      GuidParseCase{"UpperCaseBraced", "{C6DA2169-975A-4865-9E10-F4B453FB981B}", true},
                      GuidParseCase{"BareDigits", "c6da2169975a48659e10f4b453fb981b", true},
                      GuidParseCase{"BareDigitsBraced", "{c6da2169975a48659e10f4b453fb981b}", true},
                      GuidParseCase{"MixedCase", "c6DA2169-975a-4865-9E10-f4b453FB981b", true},
                      GuidParseCase{"Empty", "", false}, GuidParseCase{"OnlyBraces", "{}", false},
                      GuidParseCase{"DashOnlyAfterEighthDigit", "c6da2169-975a48659e10f4b453fb981b", false},
                      GuidParseCase{"DashInWrongPlace", "c6da216-9975a-4865-9e10-f4b453fb981b", false},
                      GuidParseCase{"DashesWithoutFirst", "c6da2169975a-4865-9e10-f4b453fb981b", false},
                      GuidParseCase{"MissingClosingBrace", "{c6da2169-975a-4865-9e10-f4b453fb981b", false},
                      GuidParseCase{"MissingOpeningBrace", "c6da2169-975a-4865-9e10-f4b453fb981b}", false},
                      GuidParseCase{"TrailingBlank", "c6da2169-975a-4865-9e10-f4b453fb981b ", false},
                      GuidParseCase{"LeadingBlank", " c6da2169-975a-4865-9e10-f4b453fb981b", false},
                      GuidParseCase{"NonHexDigit", "g6da2169-975a-4865-9e10-f4b453fb981b", false},
                      GuidParseCase{"TooShort", "c6da2169-975a-4865-9e10-f4b453fb981", false},
                      GuidParseCase{"TooLong", "c6da2169-975a-4865-9e10-f4b453fb981bb", false},
                      GuidParseCase{"BlankInsteadOfDash", "c6da2169 975a 4865 9e10 f4b453fb981b", false},
                      GuidParseCase{"EmbeddedNul", std::string("c6da2169-975a-4865-9e10-f4b453fb981\0", 36), false}),
    [](const ::testing::TestParamInfo<GuidParseCase>& info) { return std::string(info.param.name); });

// A default Guid is the all-zero value; parsing the zero text gives an equal, empty value.
TEST(GuidTest, EmptyGuidIsAllZeroAndPrintsAsZeros) {
    const Guid empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToString(), "00000000-0000-0000-0000-000000000000");
    const auto parsed = Guid::TryParse("00000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_EQ(*parsed, empty);
    EXPECT_FALSE(Guid::TryParse(kSample)->IsEmpty());
}

// Bytes follow the text pair by pair: "c6" is byte 0, "69" is byte 3 and "97" starts byte 4. No
// group is reordered. FromBytes accepts the array or a raw pointer to 16 bytes.
TEST(GuidTest, BytesAreInTextOrderAndRoundTrip) {
    const Guid guid = *Guid::TryParse(kSample);
    const Guid::Bytes& bytes = guid.ToBytes();
    EXPECT_EQ(bytes[0], 0xc6);
    EXPECT_EQ(bytes[3], 0x69);
    EXPECT_EQ(bytes[4], 0x97);
    EXPECT_EQ(bytes[15], 0x1b);
    EXPECT_EQ(Guid::FromBytes(bytes), guid);
    EXPECT_EQ(Guid::FromBytes(bytes.data()), guid);
}

// 0x80 ranks above 0x7f, so bytes compare as unsigned. The second pair shows that comparing values
// agrees with comparing their lowercase texts.
TEST(GuidTest, OrdersBytesAsUnsignedValues) {
    const Guid low = *Guid::TryParse("7fffffff-ffff-ffff-ffff-ffffffffffff");
    const Guid high = *Guid::TryParse("80000000-0000-0000-0000-000000000000");
    EXPECT_LT(low, high);
    EXPECT_GT(high, low);
    EXPECT_LE(low, low);
    EXPECT_NE(low, high);
    // The order of the values is the order of their texts.
    const Guid a = *Guid::TryParse("00000000-0000-0000-0000-0000000000ff");
    const Guid b = *Guid::TryParse("00000000-0000-0000-0001-000000000000");
    EXPECT_LT(a, b);
    EXPECT_LT(a.ToString(), b.ToString());
}

TEST(GuidTest, NewGuidIsRandomVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const Guid guid = Guid::NewGuid();
        // The high nibble 0100 of byte 6 marks version 4. The top bits 10 of byte 8 mark the RFC
        // 4122 variant. A hundred distinct texts show the values differ from call to call.
        EXPECT_EQ(guid.ToBytes()[6] & 0xf0, 0x40);
        EXPECT_EQ(guid.ToBytes()[8] & 0xc0, 0x80);
        seen.insert(guid.ToString());
    }
    EXPECT_EQ(seen.size(), 100u);
}

// The wrapper works for std::string and std::string_view. On failure it throws with the input
// quoted in typographic quotes.
TEST(GuidTest, ConvertMAGuidFromParsesOrThrowsWithTheText) {
    EXPECT_EQ(common::ConvertMAGuidFrom(std::string("C6DA2169-975A-4865-9E10-F4B453FB981B")).ToString(), kSample);
    EXPECT_EQ(common::ConvertMAGuidFrom<std::string_view>(kSample).ToString(), kSample);
    try {
        common::ConvertMAGuidFrom(std::string("abc"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to detect GUID in “abc”.");
    }
}

TEST(GuidTest, AliasNamesTheSameType) {
    static_assert(std::is_same_v<common::Guid, common::types::Guid>);
    // Sixteen bytes means the type holds nothing beyond the raw value.
    static_assert(sizeof(common::Guid) == 16);
}

}  // namespace
