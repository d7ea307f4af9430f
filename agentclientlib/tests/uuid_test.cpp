/*
 * Tests CUuid: a table of texts that the string constructor must accept or refuse, then the nil
 * value, round trips, ordering and generation. Every accepted row must yield the same value,
 * printed as kBraced and kBare. Every refused row must throw an exc::CRestApiException whose
 * message quotes the input exactly and whose stack trace names the constructor and its source
 * file.
 */
#include "agentclientlib/types/Uuid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"

namespace uuid_test {
namespace {

using agentclientlib::CUuid;
namespace exc = agentclientlib::exc;

// kBare and kBraced are one value in the two accepted forms; each accepted row must parse to it.
constexpr const char* kBare = "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102";
constexpr const char* kBraced = "{0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102}";
constexpr const char* kNil = "00000000-0000-0000-0000-000000000000";

// One table row: name labels the test case, ok says whether the text must parse.
struct SParseRow {
    const char* name;
    std::string text;
    bool ok;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SParseRow& row, std::ostream* os) { *os << row.name; }

class UuidParseTest : public ::testing::TestWithParam<SParseRow> {};

TEST_P(UuidParseTest, AcceptsOnlyTheTwoForms) {
    const SParseRow& row = GetParam();
    if (row.ok) {
        const CUuid id(row.text);
        EXPECT_EQ(id.ToStr(), kBraced);
        EXPECT_EQ(id.ToStrNoBraces(), kBare);
        // FromStr must give the same value as the constructor.
        EXPECT_EQ(CUuid::FromStr(row.text), id);
        return;
    }
    try {
        CUuid id(row.text);
        FAIL() << "parsed: " << id.ToStr();
    } catch (const exc::CRestApiException& e) {
        // The caller's text is quoted exactly as given, braces and blanks included (an
        // exception text ends at a NUL byte).
        EXPECT_EQ(e.GetMessage(), ("Failed to convert [" + row.text + "] to UUID.").c_str());
        // The rethrown exception carries error code 0.
        EXPECT_EQ(e.code().value(), 0);
        const std::string trace = e.GetStackTrace();
        // The trace must begin with the constructor's context line followed directly by a location
        // line, and that line must name CUuid::CUuid and Uuid.cpp.
        EXPECT_EQ(trace.rfind("--tr:Failed to convert string to UUID.\n--tr:in ", 0), 0u) << trace;
        EXPECT_NE(trace.find("CUuid::CUuid("), std::string::npos) << trace;
        EXPECT_NE(trace.find("Uuid.cpp:"), std::string::npos) << trace;
    }
}

// A brace may be dropped at either end on its own, so one-sided braces parse, but two braces at
// one end, blanks, a moved hyphen, a non-hex character and wrong lengths do not. nul_then_garbage
// passes an explicit length of 39 so the embedded NUL and the two letters stay in the string; it
// must fail because the text is 39 bytes, not 36.
INSTANTIATE_TEST_SUITE_P(
    Texts, UuidParseTest,
    ::testing::Values(SParseRow{"bare", kBare, true}, SParseRow{"braced", kBraced, true},
                      SParseRow{"braced_upper_case", "{0F1E2D3C-4B5A-6978-8A9B-ACBDCEDF0102}", true},
                      SParseRow{"mixed_case", "0f1E2d3C-4b5A-6978-8a9B-acBDcedf0102", true},
                      SParseRow{"leading_brace_only", "{0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102", true},
                      SParseRow{"trailing_brace_only", "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102}", true},
                      SParseRow{"empty", "", false}, SParseRow{"braces_only", "{}", false},
                      SParseRow{"one_brace", "{", false},
                      SParseRow{"two_leading_braces", "{{0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102}", false},
                      SParseRow{"two_trailing_braces", "{0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102}}", false},
                      SParseRow{"hyphen_moved", "0f1e2d3-c4b5a-6978-8a9b-acbdcedf0102", false},
                      SParseRow{"leading_blank", " 0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102", false},
                      SParseRow{"trailing_blank", "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102 ", false},
                      SParseRow{"no_hyphens", "0f1e2d3c4b5a69788a9bacbdcedf0102", false},
                      SParseRow{"non_hex_digit", "0f1e2d3c-4b5a-6978-8a9b-acbdcedf010g", false},
                      SParseRow{"non_hex_first_of_a_pair", "0f1e2d3c-4b5a-6978-8a9b-acbdcedf0x02", false},
                      SParseRow{"sign_in_a_group", "0f1e2d3c-+b5a-6978-8a9b-acbdcedf0102", false},
                      SParseRow{"too_short", "0f1e2d3c-4b5a-6978-8a9b-acbdcedf010", false},
                      SParseRow{"too_long", "0f1e2d3c-4b5a-6978-8a9b-acbdcedf01020", false},
                      SParseRow{"nul_then_garbage", std::string("0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102\0zz", 39),
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

// A default CUuid is nil, and Clear returns a set value to nil, equal to the parsed all-zero text.
TEST(Uuid, NilAndClear) {
    CUuid id;
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_EQ(id.ToStr(), std::string("{") + kNil + "}");
    EXPECT_EQ(id.ToStrNoBraces(), kNil);
    id = CUuid(kBare);
    EXPECT_FALSE(id.IsEmpty());
    id.Clear();
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_EQ(id, CUuid(kNil));
}

TEST(Uuid, RoundTripsThroughBothForms) {
    const CUuid id = CUuid::Generate();
    EXPECT_EQ(CUuid(id.ToStr()), id);
    EXPECT_EQ(CUuid(id.ToStrNoBraces()), id);
    const CUuid copy(id);
    EXPECT_EQ(copy, id);
    EXPECT_FALSE(copy != id);
}

// Comparison goes by unsigned bytes: ff sorts above 7f, which a signed byte comparison would
// reverse.
TEST(Uuid, OrdersByUnsignedBytesLikeItsText) {
    const CUuid high("ff000000-0000-0000-0000-000000000000");
    const CUuid low("7f000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(high > low);
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low < low);
    EXPECT_TRUE(low != high);

    // texts is in ascending order; inserting it in reverse and reading the map back in order must
    // give indices 0 to 5, so operator< orders the values as their text does.
    const char* texts[] = {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-0000000000ff",
                           "00000000-0000-0000-8000-000000000000", "00000000-0000-ffff-0000-000000000000",
                           "00000000-8000-0000-0000-000000000000", "80000000-0000-0000-0000-000000000000"};
    std::map<CUuid, int> ordered;
    for (int i = 5; i >= 0; --i) ordered.emplace(CUuid(texts[i]), i);
    int expected = 0;
    for (const auto& [id, index] : ordered) {
        EXPECT_EQ(index, expected) << id.ToStr();
        ++expected;
    }
}

// Two generated values must differ, and neither may be nil.
TEST(Uuid, GenerateGivesDistinctNonNilValues) {
    const CUuid a = CUuid::Generate();
    const CUuid b = CUuid::Generate();
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_FALSE(b.IsEmpty());
}

}  // namespace
}  // namespace uuid_test
