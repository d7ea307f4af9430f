// Configuration units: the units to fill read from an answer and written back, with the
// null rules of each field kind and the "DTO cannot be null" text of the units.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/config/ConfigDataConv.h"
#include "support/DtoConvTest.h"
#include "support/Outcome.h"

namespace config_conversion_test {
using namespace agentclientlib;
using agentclientlib::internal::CConfigDataConv;
using agentclientlib::testing::ObjectFromJson;
using agentclientlib::testing::Outcome;
using agentclientlib::testing::ToJson;
namespace dto = agentclientlib::internal::dto;

namespace {

// The order is fixed: Units writes keys in this order, SUnitRow::key indexes it, and kUnits[i] is
// a unit of the kind stored under kKeys[i].
const char* const kKeys[] = {
    "smbNetworkShareUnits",   "backupServerUnits", "nimbrelUnits", "objectStorageProviderCredsUnits",
    "objectStorageRepoUnits", "jobUnits",          "aapUnits"};

// One well-formed unit of each kind, in the order of kKeys, written as the conversion
// writes it (every key present, nulls written).
const std::string kCreds = R"({"base":{"name":"N"},"creds":{"login":"u","domain":"D","password":"p"}})";
// Credentials with every field null are written back as explicit nulls, not dropped.
const std::string kNoCreds = R"({"base":{"name":"N"},"creds":{"login":null,"domain":null,"password":null}})";
const std::string kCert = R"({"info":{"error":"e","issuerName":"i","subjectName":"s","version":"3",)"
                          R"("fingerprint":"f"},"isAccepted":true})";
// Each unit is exactly what the writer produces, so reading it and writing it back must reproduce
// it byte for byte. The second and fifth units use only a name as their base.
const std::string kUnits[] = {
    R"({"base":)" + kCreds + R"(,"address":"\\\\nas\\share"})",
    R"({"base":)" + kNoCreds + R"(,"fqdn":"srv.example.test"})",
    R"({"base":)" + kCreds + R"(,"cert":)" + kCert + R"(,"error":"expired"})",
    R"({"base":)" + kCreds +
        R"(,"credsId":{"uuidStr":"{6f1c2a9e-0b3d-4e5f-8a7b-1c2d3e4f5a6b}"},)"
        R"("objectStorageType":"AmazonS3Compatible"})",
    R"({"base":{"name":"R"},"cert":null,"endpoint":"https://s3.local"})",
    R"({"base":{"name":"Job 1"},"hint":"pet","password":null})",
    R"({"base":)" + kCreds + R"(,"jobName":"Job 1","aapType":"SQL"})",
};

// The units to fill with the given list under every key ("[]" when empty).
std::string Units(const std::function<std::string(int)>& list) {
    // Builds a record with all seven keys, where list(i) supplies the raw JSON list for key i. For
    // example, Units([](int){ return "[]"; }) gives {"smbNetworkShareUnits":[],...,"aapUnits":[]},
    // which is kEmpty.
    std::string json = "{";
    // Every key but the first is preceded by a comma.
    for (int i = 0; i < 7; ++i) json += std::string(i ? "," : "") + "\"" + kKeys[i] + "\":" + list(i);
    return json + "}";
}

// What the conversion made of the answer: the record written back, or the failure.
std::string ReadAndWrite(const std::string& json) {
    // Reads the JSON into SConfigUnitsToFill and writes it back. As the expected rows show, a
    // failure is returned as text prefixed "error: " or, for CRestApiException, "rest error: ".
    return Outcome([&] {
        const auto units = CConfigDataConv::FromDto(ObjectFromJson<dto::CConfigUnitsToFillDto>(json));
        return ToJson(CConfigDataConv::ToDto(units));
    });
}

// The writer emits every key with an empty list rather than omitting the key or writing null.
const std::string kEmpty = Units([](int) { return "[]"; });

TEST(ConfigConvTest, EveryKindReadsAndWritesBackUnchanged) {
    // Two copies under each key check that lists with more than one element survive the round trip
    // unchanged.
    const std::string all = Units([](int i) { return "[" + kUnits[i] + "," + kUnits[i] + "]"; });
    EXPECT_EQ(ReadAndWrite(all), all);
}

TEST(ConfigConvTest, MissingOrNullListsReadEmptyAndAreWrittenAsEmptyLists) {
    // Missing keys and null lists both read as empty lists. A default-constructed record writes
    // the same text.
    EXPECT_EQ(ReadAndWrite("{}"), kEmpty);
    EXPECT_EQ(ReadAndWrite(Units([](int) { return "null"; })), kEmpty);
    EXPECT_EQ(ToJson(CConfigDataConv::ToDto(SConfigUnitsToFill{})), kEmpty);
}

TEST(ConfigConvTest, ElementOrderIsKept) {
    const std::string jobs = R"({"jobUnits":[{"base":{"name":"b"},"hint":"2"},{"base":{"name":"a"},"hint":"1"}]})";
    const auto units = CConfigDataConv::FromDto(ObjectFromJson<dto::CConfigUnitsToFillDto>(jobs));
    ASSERT_EQ(units.jobUnits.size(), 2u);
    EXPECT_EQ(units.jobUnits[0].base.name, "b");
    EXPECT_EQ(units.jobUnits[1].hint, "1");
    // The unit has no password key, so password reads as an empty optional rather than "".
    EXPECT_FALSE(units.jobUnits[0].password);
}

struct SUnitRow {
    const char* name;
    // key indexes kKeys; unit is the unit's JSON; expected is either the unit as written back or
    // the failure text.
    int key;               // index into kKeys
    std::string unit;      // the unit's JSON
    std::string expected;  // the unit as written back, or the failure
};

void PrintTo(const SUnitRow& row, std::ostream* os) { *os << row.name; }

class ConfigUnitTest : public ::testing::TestWithParam<SUnitRow> {};

// Each row puts one unit under its key; the other lists stay empty.
TEST_P(ConfigUnitTest, ReadsTheUnit) {
    const auto& row = GetParam();
    const auto in = Units([&](int i) { return i == row.key ? "[" + row.unit + "]" : std::string("[]"); });
    const auto out = ReadAndWrite(in);
    // An expected value starting with '{' is a written-back unit, placed under the same key; any
    // other value is failure text compared with the whole outcome.
    if (row.expected.rfind("{", 0) == 0) {
        EXPECT_EQ(out, Units([&](int i) { return i == row.key ? "[" + row.expected + "]" : std::string("[]"); }));
    } else {
        EXPECT_EQ(out, row.expected);
    }
}

// Failure texts as ReadAndWrite renders runtime errors: a required object that is null, a null
// required text, and a null required boolean.
const char* const kCannot = "error: DTO cannot be null";
const char* const kNoString = "error: Can't get value from null-pointer to DTO String.";
const char* const kNoBoolean = "error: Can't get value from null-pointer to DTO Boolean.";

// A base holding only a name fails on the missing name as a null text rather than as a null
// object. A certificate may lack info, but isAccepted is required. A null credsId is written as
// the nil UUID. A null objectStorageType fails as a rest error, "_number" is rejected as
// unsupported type 5, and an unknown name fails in oatpp's JSON enum deserializer.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigUnitTest,
    ::testing::Values(
        // Empty texts are accepted and written back as "".
        SUnitRow{"empty_required_texts", 0, R"({"base":{"base":{"name":""},"creds":{}},"address":""})",
                 R"({"base":{"base":{"name":""},"creds":{"login":null,"domain":null,"password":null}},"address":""})"},
        SUnitRow{"empty_optional_texts_stay_texts", 5, R"({"base":{"name":"J"},"hint":"","password":""})",
                 R"({"base":{"name":"J"},"hint":"","password":""})"},
        SUnitRow{"job_null_password", 5, R"({"base":{"name":"J"},"hint":"h","password":null})",
                 R"({"base":{"name":"J"},"hint":"h","password":null})"},
        SUnitRow{"nimbrel_without_cert_or_error", 2, R"({"base":)" + kCreds + "}",
                 R"({"base":)" + kCreds + R"(,"cert":null,"error":null})"},
        SUnitRow{"cert_without_info", 4, R"({"base":{"name":"R"},"cert":{"isAccepted":false},"endpoint":"e"})",
                 R"({"base":{"name":"R"},"cert":{"info":null,"isAccepted":false},"endpoint":"e"})"},
        SUnitRow{"creds_id_null_is_written_as_nil", 3,
                 R"({"base":)" + kCreds + R"(,"credsId":null,"objectStorageType":"Google"})",
                 R"({"base":)" + kCreds +
                     R"(,"credsId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
                     R"("objectStorageType":"Google"})"},
        // Null objects where a unit, its parts or its credentials are required.
        SUnitRow{"null_unit", 1, "null", kCannot},
        SUnitRow{"null_base", 6, R"({"base":null,"jobName":"j","aapType":"t"})", kCannot},
        SUnitRow{"null_nested_base", 0, R"({"base":{"base":null,"creds":{}},"address":"a"})", kCannot},
        SUnitRow{"null_creds", 0, R"({"base":{"base":{"name":"n"},"creds":null},"address":"a"})", kCannot},
        SUnitRow{"null_name_only_base", 4, R"({"base":{},"endpoint":"e"})", kNoString},
        // Null required texts.
        SUnitRow{"null_name", 1, R"({"base":{"base":{"name":null},"creds":{}},"fqdn":"f"})", kNoString},
        SUnitRow{"null_address", 0, R"({"base":)" + kCreds + R"(,"address":null})", kNoString},
        SUnitRow{"null_fqdn", 1, R"({"base":)" + kCreds + "}", kNoString},
        SUnitRow{"null_endpoint", 4, R"({"base":{"name":"R"}})", kNoString},
        SUnitRow{"null_hint", 5, R"({"base":{"name":"J"},"hint":null,"password":"p"})", kNoString},
        SUnitRow{"null_job_name", 6, R"({"base":)" + kCreds + R"(,"aapType":"SQL"})", kNoString},
        SUnitRow{"null_aap_type", 6, R"({"base":)" + kCreds + R"(,"jobName":"J"})", kNoString},
        // Certificates and the kind of object storage.
        SUnitRow{"cert_null_is_accepted", 2, R"({"base":)" + kCreds + R"(,"cert":{"info":null}})", kNoBoolean},
        SUnitRow{"null_object_storage_type", 3, R"({"base":)" + kCreds + "}", "rest error: DTO shouldn't be null."},
        SUnitRow{"number_object_storage_type", 3, R"({"base":)" + kCreds + R"(,"objectStorageType":"_number"})",
                 "rest error: Unsupported object storage type type: [5]."},
        SUnitRow{"unknown_object_storage_type", 3, R"({"base":)" + kCreds + R"(,"objectStorageType":"Tape"})",
                 "error: [oatpp::parser::json::mapping::Deserializer::deserializeEnum()]: Error. Can't deserialize "
                 "Enum."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigConvTest, NullElementUnderAnyKeyFailsTheWholeRead) {
    // For each key, a null placed between two valid units fails the whole read with kCannot. A
    // null root record fails the same way.
    for (int key = 0; key < 7; ++key) {
        const auto in =
            Units([&](int i) { return i == key ? "[" + kUnits[i] + ",null," + kUnits[i] + "]" : std::string("[]"); });
        EXPECT_EQ(ReadAndWrite(in), kCannot) << kKeys[key];
    }
    EXPECT_EQ(ReadAndWrite("null"), kCannot);
}

TEST(ConfigConvTest, UnsupportedKindFailsWhenWritten) {
    SConfigUnitsToFill units;
    units.objectStorageProviderCredsUnits.emplace_back();
    // 9 is cast into EObjectStorageType, so writing fails with CRestApiException and the message
    // shows the raw number in brackets.
    units.objectStorageProviderCredsUnits.back().objectStorageType = static_cast<EObjectStorageType>(9);
    try {
        CConfigDataConv::ToDto(units);
        ADD_FAILURE() << "written";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Unsupported object storage type type: [9].");
    }
}

}  // namespace
}  // namespace config_conversion_test
