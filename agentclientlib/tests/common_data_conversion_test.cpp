/*
 * Exercises CCommonDataConv and the helpers beside it: percent encoding and decoding of URI text,
 * the null rules for boolean and UUID DTO objects, scalar string and boolean conversions, boolean
 * text, and ToDtoStringVector. Table-driven suites check encoding with a round trip and the
 * handling of malformed escapes. Plain tests pin the exact exception type and message for each
 * null or invalid input. Every helper row type has a PrintTo so failures show the row name and not
 * its raw bytes.
 */
#include "internal/CommonDataConv.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"

namespace agentclientlib::internal {
namespace common_data_conversion_test {
namespace {

using Conv = CCommonDataConv;

// ---- percent codec ----------------------------------------------------------------

struct SUriRow {
    const char* name;
    // plain and encoded are std::string, not const char*, so a row can carry an embedded NUL; the
    // nul_byte row builds it with an explicit length of 3.
    std::string plain;
    std::string encoded;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SUriRow& row, std::ostream* os) { *os << row.name; }

class EncodeUriTest : public ::testing::TestWithParam<SUriRow> {};

TEST_P(EncodeUriTest, EncodesAndDecodesBack) {
    const SUriRow& row = GetParam();
    EXPECT_EQ(Conv::EncodeUri(row.plain), row.encoded);
    // The round trip is skipped when plain holds a NUL, because DecodeUri throws on a decoded NUL,
    // as DecodedNulFails checks.
    if (row.plain.find('\0') == std::string::npos) {
        EXPECT_EQ(Conv::DecodeUri(row.encoded), row.plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, EncodeUriTest,
                         ::testing::Values(SUriRow{"blank_and_slash", "a b/c", "a%20b%2Fc"},
                                           SUriRow{"unreserved_stay", "AZaz09-._~", "AZaz09-._~"},
                                           SUriRow{"reserved_escaped", "!*'();:@&=+$,/?#[]",
                                                   "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
                                           SUriRow{"percent_itself", "100%", "100%25"},
                                           SUriRow{"utf8_bytes_upper_hex", "caf\xC3\xA9", "caf%C3%A9"},
                                           SUriRow{"high_and_control_bytes", "\x7F\x80\xFF\t", "%7F%80%FF%09"},
                                           SUriRow{"nul_byte", std::string("a\0b", 3), "a%00b"},
                                           SUriRow{"empty", "", ""},
                                           SUriRow{"braced_identifier", "{0f1e}", "%7B0f1e%7D"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SDecodeRow {
    const char* name;
    const char* encoded;
    const char* plain;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SDecodeRow& row, std::ostream* os) { *os << row.name; }

class DecodeUriTest : public ::testing::TestWithParam<SDecodeRow> {};

// Decoding accepts either hex case, and a '%' without two hex digits after it is copied as is. For
// "%%41" the first '%' is followed by '%', so it stays, and %41 then decodes to 'A', giving "%A".
// '+' is not turned into a space.
TEST_P(DecodeUriTest, LeavesMalformedEscapesAlone) { EXPECT_EQ(Conv::DecodeUri(GetParam().encoded), GetParam().plain); }

INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeUriTest,
    ::testing::Values(SDecodeRow{"lower_hex", "a%2fb", "a/b"}, SDecodeRow{"upper_hex", "a%2Fb", "a/b"},
                      SDecodeRow{"trailing_percent", "100%", "100%"}, SDecodeRow{"one_digit", "%4", "%4"},
                      SDecodeRow{"one_digit_at_end", "a%4", "a%4"}, SDecodeRow{"non_hex", "%G0", "%G0"},
                      SDecodeRow{"percent_then_escape", "%%41", "%A"}, SDecodeRow{"plus_stays", "a+b", "a+b"},
                      SDecodeRow{"utf8", "%C3%a9", "\xC3\xA9"}, SDecodeRow{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A NUL in the decoded result throws runtime_error quoting the input, whether it came from %00 or
// from a raw NUL byte. EXPECT_STREQ compares only up to the first NUL, so for "x\0y" only the
// message text before the NUL is checked.
TEST(DecodeUri, DecodedNulFails) {
    for (const std::string& input : {std::string("%00"), std::string("a%00b"), std::string("x\0y", 3)}) {
        try {
            Conv::DecodeUri(input);
            FAIL() << "decoded a NUL";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), ("Failed to decode URI for string [" + input + "].").c_str());
        }
    }
}

// The encoder writes at most three characters per input byte, so out needs 3*3 plus one for the
// terminator. The returned count 7 = 1 + 3 + 3 excludes that terminator.
TEST(PercentCodec, CountsAndTerminates) {
    const unsigned char input[] = {'a', ' ', 0xFF};
    char out[3 * 3 + 1];
    EXPECT_EQ(uri_percent_encode(input, 3, out), 7u);
    EXPECT_STREQ(out, "a%20%FF");
    char decoded[8];
    // In "%41%" the trailing lone '%' is copied, so the decoded length is 2 and the output is
    // NUL-terminated.
    EXPECT_EQ(uri_percent_decode(reinterpret_cast<const unsigned char*>("%41%"), 4, decoded), 2u);
    EXPECT_STREQ(decoded, "A%");
}

// ---- null rules -------------------------------------------------------------------

dto::Object<dto::CBooleanDto> BoolDto(dto::Boolean value) {
    // Builds an object whose optional value may be null, so tests can tell a null object from an
    // object holding a null value.
    auto d = std::make_shared<dto::CBooleanDto>();
    d->value = value;
    return d;
}

// FromDto yields false both for a null object and for a null value. FromDtoPtr returns nullptr
// only for a null object; a null value inside an object gives a pointer to false.
TEST(CommonDataConv, BooleanObjects) {
    EXPECT_FALSE(Conv::FromDto(dto::Object<dto::CBooleanDto>()));
    EXPECT_FALSE(Conv::FromDto(BoolDto(std::nullopt)));
    EXPECT_TRUE(Conv::FromDto(BoolDto(true)));

    EXPECT_EQ(Conv::FromDtoPtr(dto::Object<dto::CBooleanDto>()), nullptr);
    const auto fromNullValue = Conv::FromDtoPtr(BoolDto(std::nullopt));
    ASSERT_NE(fromNullValue, nullptr);
    EXPECT_FALSE(*fromNullValue);
    EXPECT_TRUE(*Conv::FromDtoPtr(BoolDto(true)));

    EXPECT_EQ(Conv::ToDto(true)->value, true);
    EXPECT_EQ(Conv::ToDtoPtr(std::shared_ptr<bool>()), nullptr);
    EXPECT_EQ(Conv::ToDtoPtr(std::make_shared<bool>(false))->value, false);
}

// Builds a UUID DTO with the given, possibly null, text.
dto::Object<dto::CUuidDto> UuidDto(dto::String text) {
    auto d = std::make_shared<dto::CUuidDto>();
    d->uuidStr = std::move(text);
    return d;
}

TEST(CommonDataConv, UuidObjects) {
    const std::string braced = "{0f1e2d3c-4b5a-6978-8a9b-acbdcedf0102}";
    const CUuid id(braced);
    EXPECT_TRUE(Conv::FromDto(dto::Object<dto::CUuidDto>()).IsEmpty());
    // Reading accepts unbraced uppercase text, and the result compares equal to the braced
    // lowercase form. A null object reads as an empty CUuid, not as an error.
    EXPECT_EQ(Conv::FromDto(UuidDto(std::string("0F1E2D3C-4B5A-6978-8A9B-ACBDCEDF0102"))), id);
    EXPECT_EQ(Conv::FromDtoPtr(dto::Object<dto::CUuidDto>()), nullptr);
    EXPECT_EQ(*Conv::FromDtoPtr(UuidDto(braced)), id);
    // A null uuidStr inside a present object throws CRestApiException, showing empty brackets in
    // the message.
    try {
        Conv::FromDto(UuidDto(std::nullopt));
        FAIL() << "a null uuidStr parsed";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to convert [] to UUID.");
    }

    // Writing always produces the braced lowercase form, whether it starts from a CUuid or from
    // text.
    EXPECT_EQ(Conv::ToDto(id)->uuidStr, braced);
    EXPECT_EQ(Conv::ToDto(dto::String("0F1E2D3C-4B5A-6978-8A9B-ACBDCEDF0102"))->uuidStr, braced);
    // Unparsable text fails as CRestApiException, while a null dto::String fails earlier as a
    // plain runtime_error.
    EXPECT_THROW(Conv::ToDto(dto::String("nope")), exc::CRestApiException);
    try {
        Conv::ToDto(dto::String());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't get value from null-pointer to DTO String.");
    }
    EXPECT_EQ(Conv::ToDtoPtr(std::shared_ptr<CUuid>()), nullptr);
    EXPECT_EQ(Conv::ToDtoPtr(std::make_shared<CUuid>(id))->uuidStr, braced);
}

TEST(CommonDataConv, Scalars) {
    // The explicit length 5 keeps the NUL and "cd" in the string.
    const std::string withNul("ab\0cd", 5);
    // GetBool treats null as false, while FromDtoBoolean throws on null.
    EXPECT_FALSE(Conv::GetBool(std::nullopt));
    EXPECT_TRUE(Conv::GetBool(true));
    EXPECT_TRUE(Conv::FromDtoBoolean(true));
    EXPECT_THROW(
        {
            try {
                Conv::FromDtoBoolean(std::nullopt);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Can't get value from null-pointer to DTO Boolean.");
                throw;
            }
        },
        std::runtime_error);

    // FromDtoString maps null to "" and keeps all five bytes. FromDtoStringPtr's copy stops at the
    // NUL, giving "ab".
    EXPECT_EQ(Conv::FromDtoString(std::nullopt), "");
    EXPECT_EQ(Conv::FromDtoString(withNul), withNul) << "every byte is kept";
    EXPECT_EQ(Conv::FromDtoStringRequired(withNul), withNul);
    EXPECT_THROW(Conv::FromDtoStringRequired(std::nullopt), std::runtime_error);
    EXPECT_EQ(Conv::FromDtoStringPtr(std::nullopt), nullptr);
    EXPECT_EQ(*Conv::FromDtoStringPtr(withNul), "ab");

    EXPECT_EQ(Conv::ToDtoBoolean(false), false);
    // Writing text with an embedded NUL throws invalid_argument rather than truncating it.
    EXPECT_THROW(Conv::ToDtoString(withNul), std::invalid_argument) << "never cut short at the NUL";
    EXPECT_EQ(Conv::ToDtoString(""), "") << "empty, never null";
    EXPECT_EQ(Conv::ToDtoStringPtr(nullptr), std::nullopt);
    EXPECT_THROW(Conv::ToDtoStringPtr(std::make_shared<std::string>(withNul)), std::invalid_argument);
}

struct SBoolTextRow {
    const char* text;
    bool value;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SBoolTextRow& row, std::ostream* os) { *os << '"' << row.text << '"'; }

class BoolTextTest : public ::testing::TestWithParam<SBoolTextRow> {};

// Only the exact lowercase "true" reads as true. Other casings, "1", a trailing space and "" all
// read as false, in each of the three readers.
TEST_P(BoolTextTest, OnlyExactTrueIsTrue) {
    EXPECT_EQ(Conv::StrToBool(GetParam().text), GetParam().value);
    EXPECT_EQ(Conv::FromDtoBoolString(std::string(GetParam().text)), GetParam().value);
    EXPECT_EQ(Conv::GetBoolFromString(std::string(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, BoolTextTest,
                         ::testing::Values(SBoolTextRow{"true", true}, SBoolTextRow{"True", false},
                                           SBoolTextRow{"TRUE", false}, SBoolTextRow{"1", false},
                                           SBoolTextRow{"true ", false}, SBoolTextRow{"false", false},
                                           SBoolTextRow{"", false}));

TEST(CommonDataConv, BoolTexts) {
    EXPECT_EQ(Conv::BoolToStr(true), "true");
    EXPECT_EQ(Conv::BoolToStr(false), "false");
    EXPECT_EQ(Conv::ToDtoBoolString(true), "true");
    // A null boolean text reads as false through GetBoolFromString but throws through
    // FromDtoBoolString. Its message differs from the one FromDtoBoolean gives.
    EXPECT_FALSE(Conv::GetBoolFromString(std::nullopt));
    try {
        Conv::FromDtoBoolString(std::nullopt);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't get value from nullptr pointer to bool DTO String.");
    }
}

// The result is always present, even for an empty input, and it keeps element order and empty
// strings. An exception from the converter propagates, and nulls the converter returns are kept in
// place.
TEST(ToDtoStringVector, KeepsOrderAndIsNeverNull) {
    const auto empty = ToDtoStringVector({}, Conv::ToDtoString);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    const auto list = ToDtoStringVector({"b", "a", ""}, Conv::ToDtoString);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (std::vector<dto::String>{"b", "a", ""}));
    EXPECT_THROW(ToDtoStringVector({"b", std::string("a\0z", 3)}, Conv::ToDtoString), std::invalid_argument);
    const auto withNulls = ToDtoStringVector(
        {"x", "y"}, [](const std::string& s) -> dto::String { return s == "x" ? dto::String() : dto::String(s); });
    EXPECT_EQ(*withNulls, (std::vector<dto::String>{std::nullopt, "y"}));
}

}  // namespace
}  // namespace common_data_conversion_test
}  // namespace agentclientlib::internal
