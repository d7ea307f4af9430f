/*
 * Tests Guid parsing, formatting, the shared Empty value, random NewGuid generation and the
 * byte-array wire form. Every accepted spelling must print as the same lowercase dashed text.
 * Every rejected spelling throws std::runtime_error with "invalid uuid string".
 */
#include <kcx/types/guid.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace kcx::types {
namespace {

// One parse row: the input text and whether Parse must accept it.
struct ParseCase {
    std::string name;
    std::string text;
    bool valid;
};

class GuidParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GuidParseTest, AcceptsOnlyTheGuidGrammar) {
    if (GetParam().valid) {
        // All valid rows spell the same value, so they share one expected text. Braces and upper
        // case are accepted on input but never printed.
        EXPECT_EQ(ToString(Guid::Parse(GetParam().text)), "00112233-4455-6677-8899-aabbccddeeff");
        return;
    }
    try {
        Guid::Parse(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid uuid string");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GuidParseTest,
                         ::testing::Values(ParseCase{"Dashed", "00112233-4455-6677-8899-aabbccddeeff", true},
                                           ParseCase{"BracedUpperCase", "{00112233-4455-6677-8899-AABBCCDDEEFF}", true},
                                           ParseCase{"Undashed", "00112233445566778899aabbccddeeff", true},
                                           ParseCase{"BracedUndashed", "{00112233445566778899aabbccddeeff}", true},
                                           ParseCase{"DashMisplaced", "0011223344-55-6677-8899-aabbccddeeff", false},
                                           ParseCase{"SomeDashesOnly", "00112233-44556677-8899-aabbccddeeff", false},
                                           ParseCase{"Trailing", "00112233-4455-6677-8899-aabbccddeeff0", false},
                                           ParseCase{"TrailingBlank", "00112233-4455-6677-8899-aabbccddeeff ", false},
                                           ParseCase{"OpenBraceOnly", "{00112233-4455-6677-8899-aabbccddeeff", false},
                                           ParseCase{"NonHex", "00112233-4455-6677-8899-aabbccddeefg", false},
                                           ParseCase{"Short", "00112233-4455-6677-8899-aabbccddeef", false},
                                           ParseCase{"Empty", "", false}),
                         [](const auto& info) { return info.param.name; });

TEST(GuidTest, EmptyIsAllZero) {
    EXPECT_TRUE(Guid::Empty().IsEmpty());
    EXPECT_EQ(ToString(Guid::Empty()), "00000000-0000-0000-0000-000000000000");
    // Empty returns a reference to a single shared object, so both calls give the same address.
    EXPECT_EQ(&Guid::Empty(), &Guid::Empty());
}

TEST(GuidTest, NewGuidIsRandomVersionFour) {
    // Across more than one page of the random source.
    std::set<Guid> seen;
    for (int i = 0; i < 600; ++i) {
        const auto text = ToString(Guid::NewGuid());
        // Index 14 is the first digit of the third group and must be 4. Index 19 opens the fourth
        // group and must be one of 8, 9, a or b.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        // Parsing the printed text round-trips the value. std::set needs operator< on Guid, and
        // the final size of 600 shows no value repeated.
        seen.insert(Guid::Parse(text));
    }
    EXPECT_EQ(seen.size(), 600u);
}

TEST(GuidTest, ByteArrayIsTheWireForm) {
    const auto guid = Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    const auto wire = guid.ToByteArray();
    // The first three groups (4, 2 and 2 bytes) are byte-reversed, so 00112233 becomes 33 22 11
    // 00. The last eight bytes keep their text order.
    const Guid::Bytes expected{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(Guid::FromByteArray(wire), guid);
    // unordered_set needs std::hash<Guid>. The duplicate guid collapses into one entry, leaving 2
    // entries.
    std::unordered_set<Guid> set{guid, guid, Guid::Empty()};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace kcx::types
