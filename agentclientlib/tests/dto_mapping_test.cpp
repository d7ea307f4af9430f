/*
 * Tests the JSON mapping layer that turns DTOs into text and back. Serialize writes objects
 * compactly, with fields in declaration order and null for anything unset. Deserialize reads
 * strictly: an unknown key is skipped, but a wrong JSON type, an unknown enum name, an
 * out-of-range number or malformed text throws ParsingError, which carries a code, a position and
 * a field path. Wire enums travel only by name, and each has a table of names and numbers that the
 * lookups share. The shared objects CUuidDto, CBooleanDto and CRestServerErrorDto are checked for
 * their defaults and for how they read and write.
 */
#include "internal/dto/DtoMapping.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/OwnershipEnumsDto.h"

namespace agentclientlib::internal::dto {
namespace dto_mapping_test {
namespace {

// Members out of numeric order, an unsigned base and a number that is not max + 1,
// as some of the backup agent's enums have.
AGENTCLIENTLIB_WIRE_ENUM(ESampleDto, std::uint32_t, (Zero, 0), (Wide, 0x3FE), (_number, 2))

struct CInnerDto {
    String name;
    // The default of 5 survives when an inner object is read from {} (row
    // nested_absent_keeps_nested_default), but an explicit null clears it.
    Int32 n = 5;
    // The listed order is the order written: name, then n, as in {"name":null,"n":5}.
    AGENTCLIENTLIB_DTO(CInnerDto, name, n)
};

// Holds one field of each mapped kind. Only text, i32 and kind have defaults, so a test can tell
// an absent key (the default is kept) from a null (the default is dropped).
struct CAllKindsDto {
    String text = std::string("d");
    Boolean flag;
    Int8 i8;
    UInt8 u8;
    Int16 i16;
    UInt16 u16;
    Int32 i32 = 7;
    UInt32 u32;
    Int64 i64;
    UInt64 u64;
    Enum<ESampleDto> kind = ESampleDto::Zero;
    Object<CInnerDto> inner;
    Vector<String> texts;
    Vector<Object<CInnerDto>> inners;
    Vector<Enum<ESampleDto>> kinds;
    // A map from keys to optional strings; a present map may hold null values, as in
    // "extra":{"k":null}.
    UnorderedFields<String> extra;
    AGENTCLIENTLIB_DTO(CAllKindsDto, text, flag, i8, u8, i16, u16, i32, u32, i64, u64, kind, inner, texts, inners,
                       kinds, extra)
};

// A fresh CAllKindsDto as written: every field in declaration order, with only the three defaulted
// fields not null. With() also starts from this text.
const char* const kDefaultJson =
    R"({"text":"d","flag":null,"i8":null,"u8":null,"i16":null,"u16":null,"i32":7,"u32":null,)"
    R"("i64":null,"u64":null,"kind":"Zero","inner":null,"texts":null,"inners":null,"kinds":null,)"
    R"("extra":null})";

TEST(DtoOutput, DefaultsInDeclarationOrderWithNulls) {
    EXPECT_EQ(Serialize(std::make_shared<CAllKindsDto>()), kDefaultJson);
    // An empty Object is written as the literal null, not as {}.
    EXPECT_EQ(Serialize(Object<CAllKindsDto>()), "null");
}

TEST(DtoOutput, EveryKindWithValuesIsCompactAndExact) {
    auto dto = std::make_shared<CAllKindsDto>();
    dto->text = std::string("q\"\\\n\x01\xC3\xA9");
    dto->flag = false;
    dto->i8 = -128;
    dto->u8 = 255;
    dto->i16 = -32768;
    dto->u16 = 65535;
    // Formed as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    dto->i32 = -2147483647 - 1;
    dto->u32 = 4294967295u;
    dto->i64 = INT64_MIN;
    dto->u64 = UINT64_MAX;
    dto->kind = ESampleDto::Wide;
    dto->inner = std::make_shared<CInnerDto>();
    // A null element and an empty string stay distinct when written: null and "".
    dto->texts = std::vector<String>{String("a"), std::nullopt, String("")};
    dto->inners = std::vector<Object<CInnerDto>>{nullptr, std::make_shared<CInnerDto>()};
    // The _number member is written by its name, like any other member.
    dto->kinds = std::vector<Enum<ESampleDto>>{ESampleDto::_number, std::nullopt};
    // emplace makes the map present but empty, so k can then be added with a null value.
    dto->extra.emplace();
    (*dto->extra)["k"] = std::nullopt;
    const std::string expected =
        R"({"text":"q\"\\\n\u0001)"
        "\xC3\xA9"
        R"(","flag":false,"i8":-128,"u8":255,"i16":-32768,)"
        R"("u16":65535,"i32":-2147483648,"u32":4294967295,"i64":-9223372036854775808,)"
        R"("u64":18446744073709551615,"kind":"Wide","inner":{"name":null,"n":5},)"
        R"("texts":["a",null,""],"inners":[null,{"name":null,"n":5}],"kinds":["_number",null],)"
        R"("extra":{"k":null}})";
    // The same text is used twice below: it is compared once, then read back and written again.
    // That second check makes the writer and the reader agree exactly.
    const std::string written = Serialize(dto);
    EXPECT_EQ(written, expected);
    // What was written reads back to the same value.
    EXPECT_EQ(Serialize(Deserialize<Object<CAllKindsDto>>(written)), expected);
}

TEST(DtoOutput, InvalidUtf8IsRefusedNotAltered) {
    auto dto = std::make_shared<CAllKindsDto>();
    dto->inners = std::vector<Object<CInnerDto>>{std::make_shared<CInnerDto>()};
    (*dto->inners)[0]->name = std::string("ok\xFF");
    try {
        Serialize(dto);
        FAIL() << "invalid UTF-8 was written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("inners[0].name"), std::string::npos) << e.what();
    }
    // Each of these byte sequences must make Serialize of a bare String throw, rather than be
    // written with changes.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80"})
        EXPECT_THROW(Serialize(String(bad)), std::runtime_error) << bad;
    EXPECT_EQ(Serialize(String("\xF0\x9F\x98\x80")), "\"\xF0\x9F\x98\x80\"");
}

TEST(DtoOutput, EnumValueOutsideTheTableCannotBeWritten) {
    // The table of ESampleDto holds the numbers 0, 0x3FE and 2, so 7 has no name and writing it
    // throws instead of writing a number.
    EXPECT_THROW(Serialize(Enum<ESampleDto>(static_cast<ESampleDto>(7))), std::runtime_error);
}

// ---- reading: tri-state, strict types ---------------------------------------------

struct SReadRow {
    const char* name;
    const char* body;
    // The object as written back after reading; empty: the read must fail.
    const char* expected;
    // The expected ParsingError code when expected is empty. The rows use 1 for text that is not
    // valid JSON, 2 for a wrong type or an unknown enum name, and 3 for a top-level null.
    int errorCode = 0;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SReadRow& row, std::ostream* os) { *os << row.name; }

class AllKindsReadTest : public ::testing::TestWithParam<SReadRow> {};

// The row passes if the text written back equals expected. Otherwise the read must throw
// ParsingError with the row's code and a non-empty message, so a half-read object is never handed
// out.
TEST_P(AllKindsReadTest, ReadsOrFailsWhole) {
    const SReadRow& row = GetParam();
    // Looks at the first character only: an empty expected text marks a row that must fail.
    if (*row.expected) {
        EXPECT_EQ(Serialize(Deserialize<Object<CAllKindsDto>>(row.body)), row.expected);
        return;
    }
    try {
        Deserialize<Object<CAllKindsDto>>(row.body);
        FAIL() << "read: " << row.body;
    } catch (const ParsingError& e) {
        EXPECT_EQ(e.GetCode(), row.errorCode) << e.what();
        EXPECT_STRNE(e.what(), "");
    }
}

// Replaces the first match in kDefaultJson. For example, With("\"kind\":\"Zero\"",
// "\"kind\":null") makes only kind null. The replaced text must occur: if find returns npos,
// replace throws std::out_of_range.
std::string With(const std::string& replaced, const std::string& replacement) {
    std::string text = kDefaultJson;
    text.replace(text.find(replaced), replaced.size(), replacement);
    return text;
}

// Rows whose expected texts are built at run time keep them alive here.
const std::string kTextNull = With(R"("text":"d")", R"("text":null)");
const std::string kKindNull = With(R"("kind":"Zero")", R"("kind":null)");
const std::string kInnerDefaults = With(R"("inner":null)", R"("inner":{"name":null,"n":5})");
const std::string kInnerNullN = With(R"("inner":null)", R"("inner":{"name":"x","n":null})");
// Replaces two adjacent fields at once, so the search text must keep their order and the comma
// between them.
const std::string kNullElements =
    With(R"("inners":null,"kinds":null)", R"("inners":[null,{"name":null,"n":1}],"kinds":[null,"Wide"])");
const std::string kExtra = With(R"("extra":null)", R"("extra":{"a":null})");
const std::string kEscapes = With(R"("text":"d")", R"("text":"Ab/)"
                                                   "\xC3\xA9"
                                                   R"(")");

// Notable rows: "TEXT":5 is ignored because keys match case-sensitively; 1.0 is refused for an
// integer field; and 1e400 under an unknown key still fails with code 1, so skipped values are
// parsed too. The name lambda needs each row name to be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bodies, AllKindsReadTest,
    ::testing::Values(
        SReadRow{"empty_object_keeps_defaults", "{}", kDefaultJson},
        SReadRow{"unknown_keys_ignored", R"({"zzz":[1,{"a":null}],"TEXT":5})", kDefaultJson},
        SReadRow{"null_overrides_default", R"({"text":null})", kTextNull.c_str()},
        SReadRow{"null_enum", R"({"kind":null})", kKindNull.c_str()},
        SReadRow{"nested_absent_keeps_nested_default", R"({"inner":{}})", kInnerDefaults.c_str()},
        SReadRow{"nested_null_field", R"({"inner":{"name":"x","n":null}})", kInnerNullN.c_str()},
        SReadRow{"list_with_null_elements", R"({"inners":[null,{"n":1}],"kinds":[null,"Wide"]})",
                 kNullElements.c_str()},
        SReadRow{"map_with_null_value", R"({"extra":{"a":null}})", kExtra.c_str()},
        SReadRow{"escapes_decoded", R"({"text":"\u0041b\/\u00e9"})", kEscapes.c_str()},
        SReadRow{"string_given_number", R"({"text":1})", "", 2}, SReadRow{"bool_given_number", R"({"flag":1})", "", 2},
        SReadRow{"bool_given_string", R"({"flag":"true"})", "", 2},
        SReadRow{"number_given_true", R"({"i32":true})", "", 2},
        SReadRow{"number_given_string", R"({"i32":"1"})", "", 2},
        SReadRow{"number_given_fraction", R"({"i32":1.0})", "", 2},
        SReadRow{"enum_given_number", R"({"kind":0})", "", 2},
        SReadRow{"enum_unknown_name", R"({"kind":"Nope"})", "", 2},
        SReadRow{"enum_wrong_case", R"({"kind":"zero"})", "", 2},
        SReadRow{"enum_given_object", R"({"kind":{}})", "", 2}, SReadRow{"object_given_list", R"({"inner":[]})", "", 2},
        SReadRow{"list_given_object", R"({"texts":{}})", "", 2},
        SReadRow{"bad_list_element", R"({"texts":["a",1]})", "", 2},
        SReadRow{"bad_nested_field", R"({"inners":[{"n":"x"}]})", "", 2},
        SReadRow{"map_value_not_string", R"({"extra":{"a":1}})", "", 2},
        SReadRow{"map_given_list", R"({"extra":[]})", "", 2}, SReadRow{"top_level_null", "null", "", 3},
        SReadRow{"top_level_list", "[]", "", 2}, SReadRow{"top_level_string", R"("x")", "", 2},
        SReadRow{"empty_text", "", "", 1}, SReadRow{"malformed", R"({"text":)", "", 1},
        SReadRow{"trailing_garbage", "{} x", "", 1}, SReadRow{"number_beyond_double", R"({"zzz":1e400})", "", 1},
        SReadRow{"invalid_utf8_in_text", "{\"text\":\"\xFF\"}", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DtoInput, FailureNamesWhereItHappened) {
    try {
        // The first element is valid, so the path must name index 1 and not stop at the list.
        Deserialize<Object<CAllKindsDto>>(R"({"inners":[{},{"n":"x"}]})");
        FAIL();
    } catch (const ParsingError& e) {
        EXPECT_NE(std::string(e.what()).find("inners[1].n"), std::string::npos) << e.what();
    }
    try {
        // "oops" starts at offset 10 (after {"a":1, a newline and two spaces). A position above 8
        // shows the error is placed near the bad token, not at the start of the object.
        Deserialize<Object<CAllKindsDto>>("{\"a\":1,\n  oops}");
        FAIL();
    } catch (const ParsingError& e) {
        EXPECT_GT(e.GetPosition(), 8u);
    }
}

// An answer may carry secrets: a failure names where and what went wrong, never a piece of
// the body ("S3CR" and "1337" stand for a secret here).
class DtoFailureTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DtoFailureTextTest, QuotesNothingOfTheBody) {
    try {
        Deserialize<Object<CAllKindsDto>>(GetParam());
        FAIL() << "read";
    } catch (const ParsingError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.find("S3CR"), std::string::npos) << text;
        EXPECT_EQ(text.find("1337"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, DtoFailureTextTest,
                         ::testing::Values(R"({"text":"S3CR)", R"({"text":"S3CR\u00"})", R"({"text":S3CR})",
                                           "{\"text\":\"S3CR\x01\"}", R"({"u64":13371337e999})", R"({"u8":13371337})",
                                           R"({"i8":-13371337})", R"({"kind":"S3CR"})", R"({"kind":1337})",
                                           R"({"extra":{"S3CR":5}})", R"({"flag":"S3CR"})"));

TEST(DtoInput, UnknownEnumNamesAndNumbersFailWithTheSystemsOwnTexts) {
    try {
        Deserialize<Enum<EOwnershipModeDto>>("\"S3CR\"");
        FAIL() << "read";
    } catch (const ParsingError& e) {
        // These exact messages come from the underlying JSON mapping library. Matching them whole
        // means any change in how enums are read or written shows up here.
        EXPECT_STREQ(e.what(),
                     "[oatpp::parser::json::mapping::Deserializer::deserializeEnum()]: Error. Can't deserialize Enum.");
    }
    try {
        // The numbers in the EOwnershipModeDto table are 0, 100, 101, 102, 200 and 5, so 99 has no
        // entry.
        Serialize(Enum<EOwnershipModeDto>(static_cast<EOwnershipModeDto>(99)));
        FAIL() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "[oatpp::data::mapping::type::Enum::getEntryByValue()]: Error. Entry not found.");
    }
}

// ---- integer ranges ---------------------------------------------------------------

struct SIntegerRow {
    const char* field;
    // Kept as text so values beyond any C++ integer type can be written into the body.
    const char* number;
    bool ok;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SIntegerRow& row, std::ostream* os) { *os << row.field << "=" << row.number; }

class IntegerRangeTest : public ::testing::TestWithParam<SIntegerRow> {};

TEST_P(IntegerRangeTest, AcceptsExactlyTheFieldsRange) {
    const SIntegerRow& row = GetParam();
    // For a row with field i8 and number -128 the body is {"i8":-128}. Taking substr(1, size - 2)
    // drops the braces, leaving "i8":-128, which must appear in the rewritten object.
    const std::string body = std::string("{\"") + row.field + "\":" + row.number + "}";
    if (row.ok) {
        const std::string written = Serialize(Deserialize<Object<CAllKindsDto>>(body));
        EXPECT_NE(written.find(body.substr(1, body.size() - 2)), std::string::npos) << written;
    } else {
        EXPECT_THROW(Deserialize<Object<CAllKindsDto>>(body), ParsingError) << body;
    }
}

// Each type is probed at its minimum, its maximum and one step beyond. Unsigned fields refuse -1,
// and u64 refuses 1e3 even though that equals an integer, so exponent form is not taken as an
// integer.
INSTANTIATE_TEST_SUITE_P(
    Limits, IntegerRangeTest,
    ::testing::Values(SIntegerRow{"i8", "-128", true}, SIntegerRow{"i8", "127", true}, SIntegerRow{"i8", "-129", false},
                      SIntegerRow{"i8", "128", false}, SIntegerRow{"u8", "0", true}, SIntegerRow{"u8", "255", true},
                      SIntegerRow{"u8", "-1", false}, SIntegerRow{"u8", "256", false},
                      SIntegerRow{"i16", "-32768", true}, SIntegerRow{"i16", "32768", false},
                      SIntegerRow{"u16", "65535", true}, SIntegerRow{"u16", "65536", false},
                      SIntegerRow{"i32", "-2147483648", true}, SIntegerRow{"i32", "2147483647", true},
                      SIntegerRow{"i32", "-2147483649", false}, SIntegerRow{"i32", "2147483648", false},
                      SIntegerRow{"u32", "4294967295", true}, SIntegerRow{"u32", "4294967296", false},
                      SIntegerRow{"u32", "-1", false}, SIntegerRow{"i64", "-9223372036854775808", true},
                      SIntegerRow{"i64", "9223372036854775807", true}, SIntegerRow{"i64", "9223372036854775808", false},
                      SIntegerRow{"u64", "18446744073709551615", true},
                      SIntegerRow{"u64", "18446744073709551616", false}, SIntegerRow{"u64", "-1", false},
                      SIntegerRow{"u64", "1e3", false}),
    [](const auto& info) {
        // Builds names such as i8_m128: '-' becomes 'm' because test names may hold only letters,
        // digits and underscores.
        std::string name = std::string(info.param.field) + "_" + info.param.number;
        for (char& c : name)
            if (c == '-') c = 'm';
        return name;
    });

// ---- wire enums -------------------------------------------------------------------

template <class E>
void ExpectEveryMemberTravelsByName() {
    // For each table entry, five things must agree: the name written, the value read back from
    // that name, its number, EnumName and EnumFromName.
    const SEnumInfo& info = EnumInfoOf<E>();
    // Stops on an empty table, which would otherwise pass without checking anything.
    ASSERT_GT(info.count, 0u);
    for (std::size_t i = 0; i < info.count; ++i) {
        const SEnumEntry& entry = info.entries[i];
        const std::string quoted = "\"" + std::string(entry.name) + "\"";
        const auto value = static_cast<E>(entry.number);
        EXPECT_EQ(Serialize(Enum<E>(value)), quoted);
        const Enum<E> read = Deserialize<Enum<E>>(quoted);
        ASSERT_TRUE(read.has_value()) << quoted;
        EXPECT_EQ(EnumNumber(*read), entry.number) << quoted;
        EXPECT_EQ(EnumName(value), entry.name);
        EXPECT_EQ(EnumFromName<E>(entry.name), value);
    }
}

TEST(WireEnum, EveryMemberIsWrittenAndReadByName) {
    ExpectEveryMemberTravelsByName<EOwnershipModeDto>();
    ExpectEveryMemberTravelsByName<EOwnershipTypeDto>();
    // ESampleDto adds numbers that are neither in order nor contiguous, and a _number of 2.
    ExpectEveryMemberTravelsByName<ESampleDto>();
}

TEST(WireEnum, TablesKeepDeclarationOrderAndNumbers) {
    const SEnumInfo& modes = EnumInfoOf<EOwnershipModeDto>();
    EXPECT_EQ(modes.typeName, "EOwnershipModeDto");
    // The table keeps declaration order, not number order: _number comes last with 5, after
    // members numbered up to 200.
    ASSERT_EQ(modes.count, 6u);
    const char* names[] = {"NotSet", "HASKOR_Job", "HASKOR_Policy", "HASKOR_CatchAll", "TOLVEX_ReadOnly", "_number"};
    const std::int64_t numbers[] = {0, 100, 101, 102, 200, 5};
    for (std::size_t i = 0; i < modes.count; ++i) {
        EXPECT_EQ(modes.entries[i].name, names[i]);
        EXPECT_EQ(modes.entries[i].number, numbers[i]);
    }
    // The name _number is read like any other member name.
    EXPECT_EQ(Deserialize<Enum<EOwnershipModeDto>>("\"_number\""), EOwnershipModeDto::_number);
    EXPECT_EQ(EnumNumber(EOwnershipTypeDto::_number), 3);
    EXPECT_EQ(EnumNumber(ESampleDto::Wide), 0x3FE);
}

class WireEnumRefusalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WireEnumRefusalTest, IsAParsingError) {
    EXPECT_THROW(Deserialize<Enum<EOwnershipModeDto>>(GetParam()), ParsingError) << GetParam();
}

// Refused bodies: other letter cases, a partial name, a leading space, an empty name, numbers
// (even 200, which is in the table), an object, a list, a bool, null, and an unquoted word that is
// not valid JSON.
INSTANTIATE_TEST_SUITE_P(Bodies, WireEnumRefusalTest,
                         ::testing::Values("\"notset\"", "\"NOTSET\"", "\"ReadOnly\"", "\" NotSet\"", "\"\"", "200",
                                           "0", "{}", "[\"NotSet\"]", "true", "null", "NotSet"));

TEST(WireEnum, LookupsAreExact) {
    // A name lookup with the wrong case returns an empty optional. A number missing from the
    // table, such as 3, makes EnumName throw.
    EXPECT_FALSE(EnumFromName<EOwnershipModeDto>("notSet").has_value());
    EXPECT_THROW(EnumName(static_cast<EOwnershipModeDto>(3)), std::runtime_error);
}

// ---- bare bodies ------------------------------------------------------------------

TEST(BareBody, StringsListsAndNumbers) {
    EXPECT_EQ(Deserialize<String>(R"("host\u002Dname")"), "host-name");
    EXPECT_THROW(Deserialize<String>("host-name"), ParsingError);
    EXPECT_THROW(Deserialize<String>("null"), ParsingError);
    EXPECT_THROW(Deserialize<String>("12"), ParsingError);
    EXPECT_EQ(Serialize(String("NotSet")), "\"NotSet\"");
    EXPECT_EQ(Serialize(Enum<EOwnershipModeDto>(EOwnershipModeDto::TOLVEX_ReadOnly)), "\"TOLVEX_ReadOnly\"");
    // A bare number reads the full unsigned 64-bit range exactly.
    EXPECT_EQ(Deserialize<UInt64>("18446744073709551615"), UINT64_MAX);

    // In a list of objects, a null element stays nullptr, while {} gives an object whose uuidStr
    // is absent.
    const auto list = Deserialize<Vector<Object<CUuidDto>>>(R"([{"uuidStr":"a"},null,{}])");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]->uuidStr, "a");
    EXPECT_EQ((*list)[1], nullptr);
    EXPECT_FALSE((*list)[2]->uuidStr.has_value());
    // std::in_place gives a present empty list, written as [] rather than null.
    EXPECT_EQ(Serialize(Vector<String>(std::in_place)), "[]");
}

// ---- the shared data objects ------------------------------------------------------

struct SCommonRow {
    const char* name;
    // Reads the body and writes it back, so each row can check a different DTO type through one
    // signature.
    std::function<std::string(const std::string&)> reread;
    const char* body;
    const char* expected;  // empty: ParsingError
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SCommonRow& row, std::ostream* os) { *os << row.name; }

template <class T>
std::string Reread(const std::string& body) {
    // Reads the body as an Object<T> and writes it again; a read failure propagates as
    // ParsingError.
    return Serialize(Deserialize<Object<T>>(body));
}

class CommonDtoTest : public ::testing::TestWithParam<SCommonRow> {};

TEST_P(CommonDtoTest, Table) {
    const SCommonRow& row = GetParam();
    // An empty expected text means the row must throw ParsingError.
    if (*row.expected)
        EXPECT_EQ(row.reread(row.body), row.expected);
    else
        EXPECT_THROW(row.reread(row.body), ParsingError);
}

// CRestServerErrorDto defaults its fields to "", while CUuidDto and CBooleanDto default to null.
// error_null shows an explicit null replacing only that field's default. error_values shows the
// output in declaration order (type, message, stackTrace) whatever the input order.
INSTANTIATE_TEST_SUITE_P(
    Objects, CommonDtoTest,
    ::testing::Values(
        SCommonRow{"uuid_absent", Reread<CUuidDto>, "{}", R"({"uuidStr":null})"},
        SCommonRow{"uuid_null", Reread<CUuidDto>, R"({"uuidStr":null})", R"({"uuidStr":null})"},
        SCommonRow{"uuid_value", Reread<CUuidDto>, R"({"uuidStr":"{ab}"})", R"({"uuidStr":"{ab}"})"},
        SCommonRow{"uuid_wrong_type", Reread<CUuidDto>, R"({"uuidStr":{}})", ""},
        SCommonRow{"uuid_unknown_key", Reread<CUuidDto>, R"({"id":1,"uuidStr":"x"})", R"({"uuidStr":"x"})"},
        SCommonRow{"uuid_top_null", Reread<CUuidDto>, "null", ""},
        SCommonRow{"bool_absent", Reread<CBooleanDto>, "{}", R"({"value":null})"},
        SCommonRow{"bool_null", Reread<CBooleanDto>, R"({"value":null})", R"({"value":null})"},
        SCommonRow{"bool_value", Reread<CBooleanDto>, R"({"value":true})", R"({"value":true})"},
        SCommonRow{"bool_wrong_type", Reread<CBooleanDto>, R"({"value":"true"})", ""},
        SCommonRow{"bool_number", Reread<CBooleanDto>, R"({"value":1})", ""},
        SCommonRow{"bool_unknown_key", Reread<CBooleanDto>, R"({"values":false})", R"({"value":null})"},
        SCommonRow{"bool_top_null", Reread<CBooleanDto>, "null", ""},
        SCommonRow{"error_absent", Reread<CRestServerErrorDto>, "{}", R"({"type":"","message":"","stackTrace":""})"},
        SCommonRow{"error_null", Reread<CRestServerErrorDto>, R"({"type":null})",
                   R"({"type":null,"message":"","stackTrace":""})"},
        SCommonRow{"error_values", Reread<CRestServerErrorDto>, R"({"stackTrace":"s","message":"m","type":"t"})",
                   R"({"type":"t","message":"m","stackTrace":"s"})"},
        SCommonRow{"error_wrong_type", Reread<CRestServerErrorDto>, R"({"message":["m"]})", ""},
        SCommonRow{"error_unknown_key", Reread<CRestServerErrorDto>, R"({"code":5,"message":"m"})",
                   R"({"type":"","message":"m","stackTrace":""})"},
        SCommonRow{"error_top_null", Reread<CRestServerErrorDto>, "null", ""},
        SCommonRow{"error_top_string", Reread<CRestServerErrorDto>, R"("m")", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommonDto, NewObjectsWriteTheirDefaults) {
    // An object just made with make_shared writes its own field defaults, which match what reading
    // {} gives in the rows above.
    EXPECT_EQ(Serialize(std::make_shared<CRestServerErrorDto>()), R"({"type":"","message":"","stackTrace":""})");
    EXPECT_EQ(Serialize(std::make_shared<CUuidDto>()), R"({"uuidStr":null})");
    EXPECT_EQ(Serialize(std::make_shared<CBooleanDto>()), R"({"value":null})");
}

}  // namespace
}  // namespace dto_mapping_test
}  // namespace agentclientlib::internal::dto
