/*
 * Tests common::types::Version, which parses text into four unsigned parts, compares versions part
 * by part, prints them dotted, and converts them to and from four int32_t values. Parsing is
 * checked through both TryParse forms and both throwing constructors against one table of accepted
 * and refused texts, and each conversion's range limits are checked with their error messages.
 */
#include "common/types/version.h"

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using common::types::Version;

struct VersionParseCase {
    const char* name;
    const char* text;
    bool accepted;
    const char* printed;
};

void PrintTo(const VersionParseCase& c, std::ostream* os) { *os << c.name; }

class VersionParseTest : public ::testing::TestWithParam<VersionParseCase> {};

TEST_P(VersionParseTest, ParsesTwoToFourPlainParts) {
    const auto& c = GetParam();
    Version version(9, 9, 9, 9);
    // Both TryParse forms must agree: one returns a bool and fills the target, the other returns
    // an optional.
    EXPECT_EQ(Version::TryParse(c.text, version), c.accepted);
    EXPECT_EQ(Version::TryParse(c.text).has_value(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(version.ToString(), c.printed);
        EXPECT_EQ(Version(std::string(c.text)).ToString(), c.printed);
    } else {
        EXPECT_EQ(version, Version(9, 9, 9, 9)) << "a failed parse leaves the target alone";
        try {
            // The string_view constructor throws on text that TryParse refuses. Its message lacks
            // the support-team sentence that Serialize and Deserialize add.
            Version{std::string_view(c.text)};
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Failed to detect a version in “" + std::string(c.text) + "”.");
        }
    }
}

// Accepted texts have two to four dot-separated decimal parts, each at most 4294967295, with
// leading zeros allowed; missing parts print as 0. A blank, a sign, a letter, an empty part or a
// fifth part is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, VersionParseTest,
    ::testing::Values(
        VersionParseCase{"TwoParts", "1.2", true, "1.2.0.0"},
        VersionParseCase{"ThreeParts", "10.13.6", true, "10.13.6.0"},
        VersionParseCase{"FourParts", "6.0.1.2", true, "6.0.1.2"},
        VersionParseCase{"LargestPart", "4294967295.0", true, "4294967295.0.0.0"},
        VersionParseCase{"LeadingZeros", "01.002", true, "1.2.0.0"},
        VersionParseCase{"PartTooLarge", "4294967296.0", false, ""}, VersionParseCase{"OnePart", "1", false, ""},
        VersionParseCase{"EmptyMiddle", "1..2", false, ""}, VersionParseCase{"TrailingDot", "1.2.", false, ""},
        VersionParseCase{"FiveParts", "1.2.3.4.5", false, ""}, VersionParseCase{"LeadingBlank", " 1.2", false, ""},
        VersionParseCase{"NegativePart", "1.-2", false, ""}, VersionParseCase{"PlusSign", "1.+2", false, ""},
        VersionParseCase{"Letters", "1.2b", false, ""}, VersionParseCase{"Empty", "", false, ""}),
    [](const ::testing::TestParamInfo<VersionParseCase>& info) { return std::string(info.param.name); });

// Compare returns -1, 0 or 1. Parts compare as unsigned numbers, so 3000000000 ranks above 2.
TEST(VersionTest, ComparesPartByPartAsUnsignedNumbers) {
    EXPECT_GT(Version(1, 10, 0, 0), Version(1, 9, 0, 0));
    EXPECT_EQ(Version(1, 10, 0, 0).Compare(Version(1, 9, 0, 0)), 1);
    EXPECT_EQ(Version(1, 9, 0, 0).Compare(Version(1, 10, 0, 0)), -1);
    EXPECT_EQ(Version(1, 2, 3, 4).Compare(Version(1, 2, 3, 4)), 0);
    EXPECT_LT(Version(1, 2, 3, 4), Version(1, 2, 3, 5));
    EXPECT_LT(Version(2, 0, 0, 0), Version(3000000000u, 0, 0, 0));
    EXPECT_GE(Version(1, 0, 0, 1), Version(1, 0, 0, 0));
    // A default Version is empty, and a nonzero revision alone makes a version non-empty.
    EXPECT_TRUE(Version().IsEmpty());
    EXPECT_FALSE(Version(0, 0, 0, 1).IsEmpty());
    EXPECT_EQ(Version(6, 0, 0, 0).ToString(), "6.0.0.0");
}

TEST(VersionTest, SerializeRefusesPartsBeyondInt32) {
    int32_t major = 0, minor = 0, build = 0, revision = 0;
    // 2147483647 is the largest value an int32_t holds, and it passes through unchanged.
    Version(2147483647u, 1, 2, 3).Serialize(major, minor, build, revision);
    EXPECT_EQ(major, 2147483647);
    EXPECT_EQ(revision, 3);
    try {
        // A minor part of 3000000000 does not fit an int32_t, so Serialize throws, and the message
        // shows the whole version as dotted text.
        Version(1, 3000000000u, 0, 0).Serialize(major, minor, build, revision);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Failed to detect a version in “1.3000000000.0.0”. Please contact the technical support team for "
                     "assistance.");
    }
}

TEST(VersionTest, DeserializeRefusesNegativeParts) {
    EXPECT_EQ(Version::Deserialize(1, 2, 3, 4), Version(1, 2, 3, 4));
    try {
        // A negative part is refused, and the message prints the parts as they were given.
        Version::Deserialize(1, -1, 0, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Failed to detect a version in “1.-1.0.0”. Please contact the technical support team for "
                     "assistance.");
    }
    // common::Version names the same type as common::types::Version.
    static_assert(std::is_same_v<common::Version, Version>);
}

}  // namespace
